// Puts a recorder in place of the error message box for the lifetime of the object.
#pragma once

#include <QString>
#include <QStringList>

#include "app/error_box.h"

namespace testing_app {

class RecordedErrors {
  public:
    RecordedErrors()
        : previous_(app::SetErrorPresenter([this](const QString& caption, const QString& text) {
              captions << caption;
              texts << text;
          })) {}
    ~RecordedErrors() { app::SetErrorPresenter(previous_); }
    RecordedErrors(const RecordedErrors&) = delete;
    RecordedErrors& operator=(const RecordedErrors&) = delete;

    QStringList captions;
    QStringList texts;

  private:
    app::ErrorPresenter previous_;
};

}  // namespace testing_app
