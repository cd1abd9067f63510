// What live localization draws over the preview: the boxes of the latest run with their labels
// (app/box_labels.h), and in the top-left corner the localizer's name, the frames per second and
// the run's time (or why the run stopped), on a dark band.
//
// It is a sibling of the panel laid over it, not a child: the grab renders the panel with its
// children, and the menu command must grab the frame alone whether live localization is on or off.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "app/box_labels.h"
#include "localize/box.h"

namespace app {

// The boxes worth drawing of a localizer's, in its order: a box of score 0 or less (the
// engine's window in a frame without edges) marks nothing plate-like and is left out.
std::vector<plate::Box> ShownBoxes(std::vector<plate::Box> boxes);

class LiveOverlay : public QWidget {
    Q_OBJECT
  public:
    explicit LiveOverlay(QWidget* parent = nullptr);

    // The boxes (those worth drawing, ShownBoxes) with their labels, best first.
    void showBoxes(std::vector<LabelledBox> boxes, const QString& status);
    void clear();

    const std::vector<plate::Box>& boxes() const { return boxes_; }
    const std::vector<LabelledBox>& labelledBoxes() const { return labelled_; }
    const QString& status() const { return status_; }
    // Where the status is written, which the labels keep clear of.
    QRect statusCorner() const { return corner_; }
    // Every pixel that the overlay draws on as it stands. A change repaints this before and after
    // it, not the whole overlay: the preview below would be repainted with it, and the status
    // changes with every run.
    QRegion paintedRegion() const;

    // The colours of the best box and of the others.
    static QColor BestColor() { return BestBoxColor(); }
    static QColor OtherColor() { return OtherBoxColor(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Places the status corner and the labels for what is shown now. The overlay is repainted
    // with every frame of the preview below it; its text is measured only when it changes.
    void layOut();
    void relayOut();

    std::vector<plate::Box> boxes_;
    std::vector<LabelledBox> labelled_;
    QString status_;
    QRect corner_;
    std::vector<QRect> places_;
};

}  // namespace app
