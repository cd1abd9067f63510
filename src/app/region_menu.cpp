#include "app/region_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <set>
#include <system_error>

#include "app/error_box.h"
#include "app/window_reading.h"

namespace app {

namespace {

// What the menu shows for a region: its name, or a region file's path as the user gave it.
QString Shown(const std::string& region) { return QString::fromStdString(region); }

}  // namespace

QStringList RegionsBeside(const std::filesystem::path& model) {
    const std::filesystem::path folder = model.parent_path();
    std::set<QString> names;
    for (const std::filesystem::path& regions : {folder / "regions", folder / ".." / "regions"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(regions, error))
            if (entry.path().extension() == ".txt" && entry.is_regular_file(error))
                names.insert(QString::fromStdString(entry.path().stem().string()));
    }
    return QStringList(names.begin(), names.end());
}

RegionMenu::RegionMenu(QObject* parent)
    : QObject(parent), menu_(std::make_unique<QMenu>(QStringLiteral("地區格式"))) {
    menu_->menuAction()->setObjectName(QStringLiteral("Regions"));
    regions_ = new QActionGroup(this);
    regions_->setExclusive(true);
    const plate::localize::ReadingOptions& reading = WindowReading();
    const auto add = [this](const QString& text, const QString& region) {
        QAction* choice = menu_->addAction(text);
        choice->setCheckable(true);
        choice->setData(region);
        regions_->addAction(choice);
        return choice;
    };
    add(QStringLiteral("無"), QString());
    if (reading.read)
        for (const QString& name : RegionsBeside(reading.model)) add(name, name);
    const QString current = Shown(reading.region);
    checked_ = choice(current);
    // A region file of the command line that is not among the ones found.
    if (!checked_) checked_ = add(current, current);
    checked_->setChecked(true);
    menu_->setEnabled(reading.read);
    connect(regions_, &QActionGroup::triggered, this, &RegionMenu::choose);
}

RegionMenu::~RegionMenu() = default;

QAction* RegionMenu::choice(const QString& region) const {
    for (QAction* action : regions_->actions())
        if (action->data().toString() == region) return action;
    return nullptr;
}

void RegionMenu::choose(QAction* choice) {
    if (choice == checked_) return;
    bool loaded = false;
    RunHandler([&] {
        // Loaded before it is taken: an edited file with an error says so now, once.
        const std::string region = choice->data().toString().toStdString();
        CheckRegion(region, WindowReading().model);
        SetWindowRegion(region);
        loaded = true;
    });
    if (!loaded) {
        checked_->setChecked(true);
        return;
    }
    checked_ = choice;
    emit regionChosen();
}

}  // namespace app
