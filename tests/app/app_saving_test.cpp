// The saved files: the exact BMP layout, and replacing a file without ever leaving a broken one.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>

#include "app/bmp_writer.h"
#include "app/file_saving.h"
#include "own_current_folder.h"

namespace {

// Checks the bytes that app::EncodeBmp24 produces, field by field and through Qt's own BMP reader,
// and then what app::ReplaceFile leaves on disk after successful and failing saves. Each test
// works with relative names in a current folder set up by init, so a folder listing shows all that
// a save left there. SaveError turns the outcome of a save into text, empty for success, which
// lets one comparison cover both. ReadAll gives an empty array for a file it cannot open, so the
// expected contents are never empty.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure, so a test never starts from a truncated file.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Takes the bytes at any offset, aligned or not; the file size field, for one, starts at byte 2.
quint32 U32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 U16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Each channel follows its own formula, so swapped channels, a flipped picture or shifted rows
// change the result. Pixel (300, 2), for example, is red 44, green 2 and blue 2106 % 256 = 58.
QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return image;
}

// Lowers the largest file size this process may write, and gives the old limit back.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past it then fails with EFBIG
        rlimit lowered = old_;
        // Only the soft limit goes down. The hard limit stays, so an ordinary process may raise
        // the soft one again in the destructor.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back first: while it is low, SIGXFSZ must stay ignored, since its default
    // action ends the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit old_{};
    void (*previousHandler_)(int) = nullptr;
};

// Only app::SaveError becomes text; another exception type passes through and fails the test.
QString SaveError(const std::string& path, const QByteArray& bytes) {
    try {
        app::ReplaceFile(path, bytes);
        return {};
    } catch (const app::SaveError& error) {
        return QString::fromUtf8(error.what());
    }
}

}  // namespace

class SavingTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        folder_ = std::make_unique<testing_app::OwnCurrentFolder>();
        QVERIFY(folder_->entered());
    }
    // Runs after a failed test too, so the next one does not inherit its folder.
    void cleanup() { folder_.reset(); }

    void frameFileLayout() {
        const QImage image = Pattern(384, 288);
        const QByteArray file = app::EncodeBmp24(image);
        // A row takes 384 * 3 = 1152 bytes, already a multiple of four, so the file is 54 + 288 *
        // 1152 = 331830 bytes.
        QCOMPARE(file.size(), 331830);
        QCOMPARE(file.left(2), QByteArray("BM"));
        QCOMPARE(U32(file, 2), 331830u);  // file size
        QCOMPARE(U16(file, 6), quint16(0));
        QCOMPARE(U16(file, 8), quint16(0));
        QCOMPARE(U32(file, 10), 54u);  // pixel offset
        QCOMPARE(U32(file, 14), 40u);  // information header size
        QCOMPARE(U32(file, 18), 384u);
        QCOMPARE(U32(file, 22), 288u);  // positive: bottom-up
        QCOMPARE(U16(file, 26), quint16(1));
        QCOMPARE(U16(file, 28), quint16(24));
        QCOMPARE(U32(file, 30), 0u);       // no compression
        QCOMPARE(U32(file, 34), 331776u);  // pixel data
        for (int at = 38; at < 54; at += 4) QCOMPARE(U32(file, at), 0u);
        // Bottom row first, blue-green-red.
        for (int y = 0; y < 288; ++y)
            for (int x = 0; x < 384; ++x) {
                // The last row, y = 287, starts right after the headers at 54, and the top row at
                // 54 + 287 * 1152 = 330678.
                const int at = 54 + (287 - y) * 1152 + 3 * x;
                const QRgb rgb = image.pixel(x, y);
                QCOMPARE(quint8(file[at]), quint8(qBlue(rgb)));
                QCOMPARE(quint8(file[at + 1]), quint8(qGreen(rgb)));
                QCOMPARE(quint8(file[at + 2]), quint8(qRed(rgb)));
            }
        // An independent reader sees the same picture.
        QImage decoded;
        QVERIFY(decoded.loadFromData(file, "BMP"));
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB888), image);
    }

    void rowsArePaddedToFourBytes() {
        const QImage image = Pattern(5, 3);
        const QByteArray file = app::EncodeBmp24(image);
        // Five pixels need 15 bytes, padded to 16 per row.
        QCOMPARE(file.size(), 54 + 3 * 16);
        QCOMPARE(U32(file, 34), 48u);
        // Byte 15 of each row is the single padding byte and must be zero.
        for (int row = 0; row < 3; ++row) QCOMPARE(file[54 + row * 16 + 15], '\0');
        QImage decoded;
        QVERIFY(decoded.loadFromData(file, "BMP"));
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB888), image);
    }

    void createsAndReplaces() {
        const mode_t oldMask = umask(022);
        QCOMPARE(SaveError("a.bmp", "first"), QString());
        umask(oldMask);
        QCOMPARE(ReadAll("a.bmp"), QByteArray("first"));
        struct stat info {};
        QCOMPARE(stat("a.bmp", &info), 0);
        // A new file gets the usual 0666 less the mask 022, which is why the mask is pinned above.
        QCOMPARE(info.st_mode & 07777, mode_t(0644));

        QVERIFY(QFile::setPermissions("a.bmp",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QCOMPARE(SaveError("a.bmp", "second, longer"), QString());
        QCOMPARE(ReadAll("a.bmp"), QByteArray("second, longer"));
        QCOMPARE(stat("a.bmp", &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));  // the replaced file's mode is kept
        // Hidden files are listed as well, so a leftover temporary file would show up here.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"a.bmp"});
    }

    void replacesThroughLink() {
        QVERIFY(WriteAll("picture.bmp", "old"));
        QVERIFY(QFile::link("picture.bmp", "link.bmp"));
        QCOMPARE(SaveError("link.bmp", "new"), QString());
        // The new bytes must reach the file behind the link, not take the link's place.
        QVERIFY(QFileInfo("link.bmp").isSymLink());
        QCOMPARE(ReadAll("picture.bmp"), QByteArray("new"));
    }

    void refusesWhatCannotBeCreated_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder of that name") << "原始.bmp"
                                             << "Cannot create file 原始.bmp";
        QTest::newRow("missing folder") << "nowhere/運算.bmp"
                                        << "Cannot create file nowhere/運算.bmp";
    }
    void refusesWhatCannotBeCreated() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Only the name without a slash gets a folder in its way; "nowhere" has to stay missing
        // for the other row.
        if (!name.contains('/')) QVERIFY(QDir().mkdir(name));
        QCOMPARE(SaveError(name.toStdString(), "bytes"), message);
        QVERIFY(!QFileInfo(name).isFile());
    }

    void refusesReadOnlyFile() {
        if (geteuid() == 0) QSKIP("root may write any file");
        QVERIFY(WriteAll("原始.bmp", "keep"));
        // A rename over the file would need write permission only on the folder, so this checks
        // that the file's own mode is respected.
        QVERIFY(QFile::setPermissions("原始.bmp", QFile::ReadOwner));
        QCOMPARE(SaveError("原始.bmp", "new"), QString("Cannot create file 原始.bmp"));
        QCOMPARE(ReadAll("原始.bmp"), QByteArray("keep"));
    }

    // A write that fails part-way leaves the old file whole and no partial file behind.
    void failedWriteKeepsTheOldFile() {
        const QByteArray good = app::EncodeBmp24(Pattern(384, 288));
        QVERIFY(WriteAll("運算.bmp", good));
        QString message;
        {
            // The limit lies below the 331830 bytes of one picture, so the write breaks off
            // midway. The inner block ends it before anything is compared or logged.
            const FileSizeLimit limit(100000);
            // Mirrored, the picture has the same size but other bytes, so the comparison with the
            // old file would notice a replacement.
            message = SaveError("運算.bmp", app::EncodeBmp24(Pattern(384, 288).mirrored()));
        }
        QCOMPARE(message, QString("Stream write error"));
        QCOMPARE(ReadAll("運算.bmp"), good);
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"運算.bmp"});
    }

  private:
    std::unique_ptr<testing_app::OwnCurrentFolder> folder_;
};

// QImage and its BMP reader work without a GUI application object.
QTEST_GUILESS_MAIN(SavingTest)
#include "app_saving_test.moc"
