// "地區格式": the region whose plate formats settle look-alike characters in the window's readings
// (docs/READER.md, "Region formats"). "無" (none) and one checkable command per region file found
// beside the reader's model (regions/NAME.txt, as the library finds a region by its name), plus
// the command line's region file when it is elsewhere. Choosing one loads it first: a region
// that cannot be loaded is shown as an error and the choice stays as it was.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;

namespace app {

// The names of the region files beside `model` (the folders FindRegionFile looks in), sorted.
QStringList RegionsBeside(const std::filesystem::path& model);

class RegionMenu : public QObject {
    Q_OBJECT
  public:
    // Lists the regions of the window's model, with the window's region checked; without a model
    // the menu is there but disabled: nothing is read.
    explicit RegionMenu(QObject* parent = nullptr);
    ~RegionMenu() override;

    QMenu* menu() const { return menu_.get(); }
    // The command of that region ("" for none), or null.
    QAction* choice(const QString& region) const;

  signals:
    // The window's region changed (SetWindowRegion): localizers made from now on read with it.
    void regionChosen();

  private:
    void choose(QAction* choice);

    std::unique_ptr<QMenu> menu_;
    QActionGroup* regions_ = nullptr;
    QAction* checked_ = nullptr;
};

}  // namespace app
