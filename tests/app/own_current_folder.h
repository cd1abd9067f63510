// A test's own empty current folder: the window saves its files into the current folder, so
// each test that saves gets a fresh one, and the previous current folder comes back when it goes.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testing_app {

class OwnCurrentFolder {
  public:
    OwnCurrentFolder() : previous_(QDir::currentPath()) {
        entered_ = folder_.isValid() && QDir::setCurrent(folder_.path());
    }
    // The previous folder is current again before the temporary one is removed.
    ~OwnCurrentFolder() { QDir::setCurrent(previous_); }
    OwnCurrentFolder(const OwnCurrentFolder&) = delete;
    OwnCurrentFolder& operator=(const OwnCurrentFolder&) = delete;

    bool entered() const { return entered_; }

  private:
    QTemporaryDir folder_;
    QString previous_;
    bool entered_ = false;
};

}  // namespace testing_app
