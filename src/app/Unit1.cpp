#include "app/Unit1.h"

#include <QFont>
#include <QLineEdit>
#include <algorithm>

#include "app/bitmap_pixels.h"
#include "app/bmp_writer.h"
#include "app/error_box.h"
#include "app/file_saving.h"
#include "app/live_localization.h"
#include "app/region_menu.h"
#include "app/region_statistics.h"
#include "app/regional_settings.h"
#include "app/window_reading.h"
#include "app/window_run_host.h"
#include "camera/frame_source.h"
#include "camera/panel_grab.h"
#include "camera/preview_widget.h"
#include "localize/character_row_localizer.h"
#include "plate/frame.h"
#include "plate/luminance.h"

TForm1* Form1 = nullptr;

namespace {

// The file names of a save, in the current directory.
constexpr char CaptureFileName[] = "原始.bmp";
constexpr char ResultFileName[] = "運算.bmp";

// The window is designed for 96 pixels per inch in an 8-point sans serif whose em is 11 pixels,
// and its labels keep their designed sizes. Condensed DejaVu Sans at that size has close to the
// designed face's widths and line height (13 pixels), so every label holds its text.
QFont DesignFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStretch(QFont::Condensed);
    return font;
}

// Where the window is designed to stand, its outer top-left corner on the screen. The window
// description's geometry gives only its size to the window: a main window's position there is
// not applied when the description is loaded.
constexpr QPoint DesignedPosition(25, 183);

void SetHeight(QWidget* w, int height) { w->resize(w->width(), height); }
void SetWidth(QWidget* w, int width) { w->resize(width, w->height()); }
void SetLeft(QWidget* w, int left) { w->move(left, w->y()); }
void SetTop(QWidget* w, int top) { w->move(w->x(), top); }

// The luminance of every pixel of the frame, as the engine computes its GrayPlane.
void FrameLuminance(const plate::ColorFrame& frame, std::vector<double>& gray) {
    gray.resize(plate::PlaneSize);
    for (std::size_t i = 0; i < plate::PlaneSize; ++i)
        gray[i] = plate::Luminance(plate::RedOf(frame[i]), plate::GreenOf(frame[i]),
                                   plate::BlueOf(frame[i]));
}

}  // namespace

TForm1::TForm1(camera::SourceChoice source, plate::LocalizationEngine& engine, QWidget* parent)
    : QMainWindow(parent),
      source_(std::move(source)),
      engine_(engine),
      measuredGray_(engine.GrayPlane().data()) {
    setupUi(this);
    Form1 = this;
    move(DesignedPosition);
    setFont(DesignFont());
    // The menus open in windows of their own, which take no font from the window.
    N1->setFont(font());
    N3->setFont(font());
    ResultBitmap = app::WhiteBitmap(plate::FrameWidth, plate::FrameHeight);

    connect(N2, &QAction::triggered, this, [this] { app::RunHandler([this] { N2Click(); }); });
    connect(Bmp1, &QAction::triggered, this, [this] { app::RunHandler([this] { Bmp1Click(); }); });
    connect(Image1, &app::ImageView::mousePressed, this, [this](Qt::MouseButton button, QPoint at) {
        app::RunHandler([&] { Image1MouseDown(button, at.x(), at.y()); });
    });

    // The creation handler: what leaves it is shown, and the window opens all the same.
    app::RunHandler([this] { Timer(); });

    if (CaptureWindow)
        live_ = std::make_unique<app::LiveLocalization>(*Panel1, *CaptureWindow, [this] {
            app::ParameterTexts parameters;
            for (plate::ParameterField field : plate::AllParameterFields)
                parameters.text(field) = ParameterEdit(field)->text().toStdString();
            parameters.conversion = app::RegionalSettings();
            return parameters;
        });
    AddMenuCommands();
}

// Commands beyond the designed ones follow them in "車牌辨識", so that the designed command keeps
// its place, text and shortcut.
void TForm1::AddMenuCommands() {
    CharacterRows = new QAction(QStringLiteral("字元列局部化"), this);
    CharacterRows->setObjectName(QStringLiteral("CharacterRows"));
    CharacterRows->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    N1->addAction(CharacterRows);
    connect(CharacterRows, &QAction::triggered, this,
            [this] { app::RunHandler([this] { CharacterRowsClick(); }); });
    if (live_) {
        N1->addSeparator();
        N1->addAction(live_->toggleAction());
        N1->addMenu(live_->localizerMenu());
    }
    // The region reads in both commands' readings; live runs take it up at once.
    Regions = new app::RegionMenu(this);
    N1->addMenu(Regions->menu());
    if (live_) {
        connect(live_.get(), &app::LiveLocalization::fullFramesWanted, frames_,
                &camera::FrameSource::setFullFramesWanted);
        Panel1->addAction(Regions->menu()->menuAction());
        connect(Regions, &app::RegionMenu::regionChosen, live_.get(),
                &app::LiveLocalization::readingChanged);
    }
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::Timer() {
    ConnectCamera();
    LayOut();
}

void TForm1::ConnectCamera() {
    CaptureWindow = new camera::PreviewWidget(Panel1);
    CaptureWindow->setGeometry(0, 0, plate::FrameWidth, plate::FrameHeight);
    frames_ = new camera::FrameSource(source_, this);
    // Each frame also at the source's own size, for the character-row finder; the frames the
    // preview shows, and so everything the designed commands grab, are the same with them. They
    // are copied into pairs only while live runs take them (LiveLocalization::fullFramesWanted);
    // otherwise the menu command makes its frame's own when it runs (FrameSource::fullFrameOf).
    frames_->setFullFrames(true);
    frames_->setFullFramesWanted(false);
    // Nothing in the window shows a full-size frame: the finder and the reader read its gray
    // levels alone, so the source hands those over rather than a colour copy to convert.
    frames_->setFullFramesGray(true);
    connect(frames_, &camera::FrameSource::frameReady, CaptureWindow,
            &camera::PreviewWidget::showFrame);
    connect(frames_, &camera::FrameSource::framePairReady, this,
            [this](const QImage& frame, const QImage& full) {
                pairs_.add(frame, full);
                if (live_) live_->offerPair(frame, full);
            });
    connect(frames_, &camera::FrameSource::failed, CaptureWindow,
            &camera::PreviewWidget::clearFrame);
    frames_->start();
}

// The controls are designed around a smaller picture; the frame size sets the three image areas,
// and everything that frames or titles them moves with them. Each step reads what the earlier
// ones left.
void TForm1::LayOut() {
    SetHeight(Panel1, plate::FrameHeight);
    SetWidth(Panel1, plate::FrameWidth);
    SetHeight(Image2, plate::FrameHeight);
    SetWidth(Image2, plate::FrameWidth);
    SetHeight(Image1, plate::FrameHeight);
    SetWidth(Image1, plate::FrameWidth);
    CaptureBitmap = app::WhiteBitmap(Panel1->width(), Panel1->height());
    SetLeft(Image2, Panel1->x() + Panel1->width() + 30);
    SetLeft(Label3, Image2->x());
    SetLeft(Image1, Panel1->x());
    SetLeft(Label4, Image1->x());
    SetTop(Label4, Panel1->y() + Panel1->height() + 15);
    SetTop(Image1, Label4->y() + Label4->height());
    for (QWidget* bevel : {Bevel1, Bevel2, Bevel3}) {
        SetHeight(bevel, 308);
        SetWidth(bevel, 404);
    }
    SetLeft(Bevel1, Panel1->x() - 10);
    SetLeft(Bevel2, Image2->x() - 10);
    SetLeft(Bevel3, Image1->x() - 10);
    SetTop(Bevel3, Image1->y() - 8);
}

void TForm1::ShowPicture(bool resultDrawn, const std::vector<plate::Box>& boxes) {
    if (resultDrawn) Image2->setPicture(ResultBitmap);
    Image1->setPicture(CaptureBitmap);
    if (!boxes.empty()) Image1->setOverlayBoxes(app::ScoreLabelled(boxes));
}

void TForm1::N2Click() {
    measuredGray_ = engine_.GrayPlane().data();
    app::WindowRunHost host(
        {*Panel1, CaptureBitmap, ResultBitmap,
         [this] {
             Image1->clearOverlayText();
             repaint();
         },
         [this](plate::ParameterField field) { return ParameterEdit(field)->text().toStdString(); },
         [this](bool resultDrawn) { ShowPicture(resultDrawn, {}); }});
    engine_.run(host);
}

void TForm1::CharacterRowsClick() {
    // Whatever was written over the window goes, as with a run's repaint.
    Image1->clearOverlayText();
    CaptureBitmap = camera::GrabWidget(*Panel1, QSize(plate::FrameWidth, plate::FrameHeight));
    plate::ColorFrame frame(plate::PlaneSize);
    app::ReadFrameColors(CaptureBitmap, frame.data());
    FrameLuminance(frame, characterRowsGray_);
    measuredGray_ = characterRowsGray_.data();

    plate::localize::CharacterRowLocalizer localizer;
    app::ReadAsTheWindowDoes(localizer);
    plate::localize::Localization found;
    std::vector<plate::Box> boxes;
    // The full-size frame of the very frame grabbed: the preview shows it still.
    QImage full = pairs_.fullOf(CaptureWindow->frame());
    if (full.isNull()) full = frames_->fullFrameOf(CaptureWindow->frame());
    if (!full.isNull()) {
        app::LocalizeFullFrame(localizer, full, fullGray_, found);
        boxes = app::BoxesInFrame(found.boxes(), full.size());
    } else {
        localizer.localizeFrame({frame, plate::localize::FrameParameters()}, found);
        boxes = found.boxes();
    }
    std::vector<QString> readings;
    for (const plate::localize::Plate& plate : found.plates)
        readings.push_back(app::ReadingText(plate));

    ResultBitmap = app::WhiteBitmap(plate::FrameWidth, plate::FrameHeight);
    for (const plate::Box& box : boxes)
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x)
                app::SetPixelColor(ResultBitmap, x, y, frame[plate::PixelIndex(x, y)]);
    ShowPicture(true, boxes);
    // Each box labelled with its score and what was read in it.
    std::vector<app::LabelledBox> labelled;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        labelled.push_back({boxes[i], app::BoxLabel(boxes[i].score, readings[i])});
    if (!labelled.empty()) Image1->setOverlayBoxes(std::move(labelled));
}

void TForm1::Bmp1Click() {
    app::ReplaceFile(CaptureFileName, app::EncodeBmp24(CaptureBitmap));
    app::ReplaceFile(ResultFileName, app::EncodeBmp24(ResultBitmap));
}

void TForm1::Image1MouseDown(Qt::MouseButton Button, int X, int Y) {
    // While a button is held the press of another one anywhere reaches Image1, possibly outside
    // it; such a point counts at the nearest edge of the frame.
    const QPoint at(std::clamp(X, 0, plate::FrameWidth - 1),
                    std::clamp(Y, 0, plate::FrameHeight - 1));
    if (Button == Qt::LeftButton) {
        MeasureStart = at;
        return;
    }
    if (Button != Qt::RightButton) return;
    MeasureEnd = at;
    if (MeasureEnd.x() <= MeasureStart.x() || MeasureEnd.y() <= MeasureStart.y()) return;

    const app::RegionStatistics statistics = app::MeasureRegion(
        measuredGray_, {MeasureStart.x(), MeasureStart.y(), MeasureEnd.x(), MeasureEnd.y()});
    // Written over the window 10 pixels below Image1's top edge, until the next run repaints.
    const std::string text = app::MeasurementText(statistics.deviation, app::RegionalSettings());
    Image1->setOverlayText(QString::fromStdString(text), QPoint(0, 10));
}

QLineEdit* TForm1::ParameterEdit(plate::ParameterField field) const {
    switch (field) {
        case plate::ParameterField::Edit1:
            return Edit1;
        case plate::ParameterField::Edit2:
            return Edit2;
        case plate::ParameterField::Edit3:
            return Edit3;
        case plate::ParameterField::Edit4:
            return Edit4;
        case plate::ParameterField::Edit5:
            return Edit5;
        case plate::ParameterField::Edit10:
            return Edit10;
        case plate::ParameterField::Edit11:
            return Edit11;
    }
    return nullptr;
}
