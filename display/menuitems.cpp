#include "menuitems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

void AddMenus(QMenuBar& bar, const std::vector<MenuRow>& menus, QObject* context)
{
    for (const MenuRow& row : menus) {
        QMenu* menu = bar.addMenu(row.title);
        for (const MenuItemRow& item : row.items) {
            if (item.text.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            if (item.command)
                QObject::connect(action, &QAction::triggered, context,
                                 [command = item.command] { command(); });
            if (item.toggled) {
                action->setCheckable(true);
                QObject::connect(action, &QAction::toggled, context, item.toggled);
            }
            if (!item.shortcuts.isEmpty())
                action->setShortcuts(item.shortcuts);
            action->setEnabled(item.enabled && (item.command || item.toggled));
            if (item.keep)
                *item.keep = action;
        }
    }
}
