// What live localization draws over the preview: the boxes of the latest run as rectangles, and
// in the top-left corner the frames per second and the run's time (or why the run stopped).
//
// It is a sibling of the panel laid over it, not a child: the grab renders the panel with its
// children, and the menu command must grab the frame alone whether live localization is on or off.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "localize/box.h"

namespace app {

// The boxes worth drawing of a localizer's, in its order: a box of score 0 or less (the
// engine's window in a frame without edges) marks nothing plate-like and is left out.
std::vector<plate::Box> ShownBoxes(std::vector<plate::Box> boxes);

class LiveOverlay : public QWidget {
    Q_OBJECT
  public:
    explicit LiveOverlay(QWidget* parent = nullptr);

    void showBoxes(std::vector<plate::Box> boxes, const QString& status);
    void clear();

    const std::vector<plate::Box>& boxes() const { return boxes_; }
    const QString& status() const { return status_; }

    // The colours of the best box and of the others.
    static QColor BestColor() { return QColor(0, 230, 0); }
    static QColor OtherColor() { return QColor(255, 200, 0); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<plate::Box> boxes_;
    QString status_;
};

}  // namespace app
