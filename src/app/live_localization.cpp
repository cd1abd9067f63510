/*
 * Joins the menu commands, the preview's signals, a LiveRunner and the overlay. The existence of
 * runner_ is the on state: restart() replaces it, switchOn(false) destroys it, and frames that
 * come without one are dropped. A frame enters through frameShown or offerPair, goes to the runner
 * with the parameter texts read at that moment, and comes back through the finished signal to
 * showResult, which draws the boxes.
 */
#include "app/live_localization.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "app/box_labels.h"
#include "app/live_overlay.h"
#include "app/localizer_choice.h"
#include "app/window_reading.h"
#include "camera/preview_widget.h"
#include "plate/frame.h"

namespace app {

namespace {

// An error takes the whole line, without rate or time. The three texts go in by one arg() call, so
// a percent sign inside one is not taken for a place marker.
QString StatusText(const QString& localizer, const LiveResult& result, double framesPerSecond) {
    if (!result.error.isEmpty()) return result.error;
    return QStringLiteral("%1  %2 fps  %3 ms")
        .arg(localizer, NumberText(framesPerSecond), NumberText(result.runMilliseconds));
}

}  // namespace

LiveLocalization::LiveLocalization(QWidget& panel, camera::PreviewWidget& preview,
                                   std::function<ParameterTexts()> parameters)
    : parameters_(std::move(parameters)) {
    toggle_ = new QAction(QStringLiteral("即時局部化"), this);
    toggle_->setObjectName(QStringLiteral("LiveLocalization"));
    toggle_->setCheckable(true);
    toggle_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")));

    // The menu has no parent, so the unique_ptr owns it; the panel is given only its menuAction.
    menu_ = std::make_unique<QMenu>(QStringLiteral("局部化方法"));
    localizers_ = new QActionGroup(this);
    localizers_->setExclusive(true);
    for (const LocalizerOption& option : LiveLocalizers()) {
        QAction* choice = menu_->addAction(option.menuText);
        choice->setCheckable(true);
        // restart() and start() find the option again by this key.
        choice->setData(option.key);
        localizers_->addAction(choice);
    }
    localizers_->actions().constFirst()->setChecked(true);

    // The panel's context menu; actions added to a widget of the window also answer their
    // shortcuts while the window is active.
    panel.setContextMenuPolicy(Qt::ActionsContextMenu);
    panel.addAction(toggle_);
    panel.addAction(menu_->menuAction());

    // The overlay shares the panel's parent, so the panel's geometry serves as it is. It is read
    // once, here, so the panel must already be in its place.
    overlay_ = new LiveOverlay(panel.parentWidget());
    overlay_->setGeometry(
        QRect(panel.geometry().topLeft(), QSize(plate::FrameWidth, plate::FrameHeight)));
    overlay_->hide();

    connect(toggle_, &QAction::toggled, this, &LiveLocalization::switchOn);
    // While live localization is off, a choice only moves the check mark; the next restart() reads
    // it.
    connect(localizers_, &QActionGroup::triggered, this, [this] {
        if (isOn()) restart();
    });
    connect(&preview, &camera::PreviewWidget::frameShown, this, &LiveLocalization::frameShown);
    connect(&preview, &camera::PreviewWidget::frameCleared, this, &LiveLocalization::frameCleared);
}

LiveLocalization::~LiveLocalization() = default;

void LiveLocalization::start(const LocalizerOption& option) {
    // setChecked() does not emit the group's triggered signal, so choosing here starts nothing.
    // The one restart comes below, directly or through toggled.
    for (QAction* choice : localizers_->actions())
        if (choice->data().toString() == option.key) choice->setChecked(true);
    if (toggle_->isChecked())
        restart();
    else
        toggle_->setChecked(true);
}

void LiveLocalization::readingChanged() {
    if (isOn()) restart();
}

bool LiveLocalization::runWaitingFrame() { return runner_ && runner_->runWaitingFrame(); }

void LiveLocalization::switchOn(bool on) {
    if (on) return restart();
    // The runner goes first: its destructor waits for a run in progress and its queued results are
    // dropped, so nothing draws on the overlay once it is cleared.
    runner_.reset();
    overlay_->clear();
    overlay_->hide();
    emit fullFramesWanted(false);
}

// A new runner with a localizer of its own, made for the chosen option.
void LiveLocalization::restart() {
    // Ended before the new runner is made, so that no late result of the old localizer appears
    // under the new name.
    runner_.reset();
    const QString key = localizers_->checkedAction()->data().toString();
    const LocalizerOption* option = FindLiveLocalizer(key);
    if (!option) return;
    runner_ = std::make_unique<LiveRunner>(
        option->make(), manual_ ? LiveRunner::Mode::Manual : LiveRunner::Mode::Thread);
    localizerName_ = option->menuText;
    connect(runner_.get(), &LiveRunner::finished, this, &LiveLocalization::showResult);
    meter_.reset();
    overlay_->clear();
    overlay_->raise();
    overlay_->show();
    emit fullFramesWanted(runner_->wantsFullFrames());
}

void LiveLocalization::frameShown(const QImage& frame) {
    // Once pairs arrive, a runner that wants full frames leaves shown frames alone; otherwise a
    // frame could be run twice, with and without its full-size picture.
    if (!runner_ || (runner_->wantsFullFrames() && pairsSeen_)) return;
    runner_->offer(frame, parameters_());
}

void LiveLocalization::offerPair(const QImage& frame, const QImage& full) {
    // Noted even while off, so that a full-frame localizer started later waits for a pair instead
    // of taking the shown frame.
    pairsSeen_ = true;
    if (runner_ && runner_->wantsFullFrames()) runner_->offer(frame, parameters_(), full);
}

void LiveLocalization::frameCleared() {
    // Whatever source comes next has to show anew that it gives pairs.
    pairsSeen_ = false;
    overlay_->clear();
}

void LiveLocalization::showResult(const LiveResult& result) {
    // The rate counts finished runs, failed ones included, not frames shown.
    meter_.add(RateMeter::Clock::now());
    std::vector<LabelledBox> boxes;
    for (std::size_t i = 0; i < result.boxes.size(); ++i)
        boxes.push_back({result.boxes[i],
                         BoxLabel(result.boxes[i].score,
                                  i < result.readings.size() ? result.readings[i] : QString())});
    overlay_->showBoxes(std::move(boxes), StatusText(localizerName_, result, meter_.rate()));
}

}  // namespace app
