// The window's live character-row boxes on a video of annotated photos (made by
// tests/app/target/photo_video.py): for each photo, whether the best box that live localization
// drew over the preview holds the plate's centre. The window runs as the program runs it (its
// source, its live runner on its own thread, at the video's pace); only the screen is Qt's
// offscreen one. Not a test: it needs the photo folders and plays the video in real time.
//
//   build/release/tests/app/app-live-target VIDEO.avi VIDEO.tsv
#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "app/Unit1.h"
#include "app/live_localization.h"
#include "app/live_runner.h"
#include "app/localizer_choice.h"
#include "camera/source_choice.h"
#include "finder/plate_finder.h"
#include "localize/pixel_mapping.h"
#include "plate/frame.h"
#include "video/video_reader.h"

namespace {

struct Photo {
    QString folder, name;
    int firstFrame = 0, frames = 0;
    QRect plate;  // video pixels
    int results = 0, hits = 0;
    bool firstHit = false;
};

std::uint64_t Hash(const plate::ColorFrame& frame) {
    std::uint64_t hash = 1469598103934665603ull;
    for (plate::ColorValue value : frame) hash = (hash ^ value) * 1099511628211ull;
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VIDEO TSV\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    plate::finder::KeepToCallingThread();
    QApplication application(argc, argv);
    const QString video = QString::fromLocal8Bit(argv[1]);

    std::vector<Photo> photos;
    QFile list(QString::fromLocal8Bit(argv[2]));
    if (!list.open(QIODevice::ReadOnly)) return 2;
    std::map<int, std::size_t> photoOfFirstFrame;
    while (!list.atEnd()) {
        const QStringList f = QString::fromUtf8(list.readLine()).trimmed().split('\t');
        if (f.size() < 8) continue;
        photos.push_back({f[0], f[1], f[2].toInt(), f[3].toInt(),
                          QRect(f[4].toInt(), f[5].toInt(), f[6].toInt(), f[7].toInt())});
        photoOfFirstFrame[photos.back().firstFrame] = photos.size() - 1;
    }

    // Which photo each 384 x 288 frame shows, told by its pixels: the command line's reader
    // fits the video's frames as the window's source does, from the same core.
    std::unordered_map<std::uint64_t, std::size_t> photoOfFrame;
    {
        plate::video::VideoReader reader(video.toStdString());
        plate::ColorFrame frame(plate::PlaneSize);
        plate::video::FrameInfo info;
        while (reader.next(frame.data(), info, [] { return false; })) {
            auto at = photoOfFirstFrame.upper_bound(int(info.number));
            photoOfFrame[Hash(frame)] = std::prev(at)->second;
        }
    }

    int unknown = 0;
    std::size_t lastPhoto = 0;
    TForm1 form(camera::ParseSourceChoice(video));
    form.show();
    form.Live()->start(*app::FindLiveLocalizer(QStringLiteral("character-rows")));
    QObject::connect(form.Live()->runner(), &app::LiveRunner::finished, &application,
                     [&](const app::LiveResult& result) {
                         plate::ColorFrame colors;
                         app::FrameColors(result.frame, colors);
                         const auto found = photoOfFrame.find(Hash(colors));
                         if (found == photoOfFrame.end()) return void(++unknown);
                         // The video plays in a loop: its first photo again ends the pass.
                         if (found->second + 10 < lastPhoto) return QApplication::quit();
                         lastPhoto = std::max(lastPhoto, found->second);
                         Photo& photo = photos[found->second];
                         const QPoint c = photo.plate.center();
                         // The centre's frame pixel, by the mapping the boxes came through.
                         const plate::Box centre = plate::localize::PictureToFrame(
                             {c.x(), c.y(), c.x() + 1, c.y() + 1}, 1280, 720);
                         const bool hit =
                             !result.boxes.empty() && result.boxes[0].x0 <= centre.x0 &&
                             centre.x0 < result.boxes[0].x1 && result.boxes[0].y0 <= centre.y0 &&
                             centre.y0 < result.boxes[0].y1;
                         if (photo.results++ == 0) photo.firstHit = hit;
                         photo.hits += hit;
                     });
    QTimer::singleShot(int(photos.back().firstFrame + photos.back().frames) * 1000 / 30 + 20000,
                       &application, &QApplication::quit);
    QApplication::exec();

    std::map<QString, std::array<int, 4>> folders;  // photos, seen, every result hit, first hit
    for (const Photo& photo : photos) {
        auto& f = folders[photo.folder];
        ++f[0];
        f[1] += photo.results > 0;
        f[2] += photo.results > 0 && photo.hits == photo.results;
        f[3] += photo.firstHit;
    }
    QTextStream out(stdout);
    for (const auto& [folder, f] : folders)
        out << folder << ": " << f[0] << " photos, " << f[1] << " with live results; best box "
            << "holds the plate's centre in every result: " << f[2] << " ("
            << QString::number(100.0 * f[2] / f[0], 'f', 1) << " %), in the first: " << f[3] << " ("
            << QString::number(100.0 * f[3] / f[0], 'f', 1) << " %)\n";
    out << "results of frames not in the video: " << unknown << "\n";
    return 0;
}
