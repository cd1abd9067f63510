// The live preview inside the panel: shows the newest frame of the source, unscaled from its
// top-left corner. It stays hidden until a frame arrives and hides again when the source fails, so
// that without a picture the panel shows its own face.
#pragma once

#include <QImage>
#include <QWidget>

namespace camera {

class PreviewWidget : public QWidget {
    Q_OBJECT
  public:
    explicit PreviewWidget(QWidget* parent = nullptr);

    const QImage& frame() const { return frame_; }

  public slots:
    void showFrame(const QImage& frame);
    void clearFrame();

  signals:
    // Every frame as it starts to be shown, and the end of the frames; live localization follows
    // what the preview shows through them.
    void frameShown(const QImage& frame);
    void frameCleared();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage frame_;
};

}  // namespace camera
