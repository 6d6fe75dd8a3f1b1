#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenuBar;
class QObject;

// One menu item as a window lists it: its caption, what choosing it runs,
// its keys and where the window keeps it (nullptr where it needs no hold on
// it). A row without a caption stands for a separator. An item without a
// command stays disabled; one with `toggled` is checkable and runs that on
// every change of its check, whoever made it.
struct MenuItemRow {
    MenuItemRow() = default;
    MenuItemRow(QString text, std::function<void()> command, QAction** keep,
                QList<QKeySequence> shortcuts = {}, bool enabled = true)
        : text(std::move(text)), command(std::move(command)), keep(keep),
          shortcuts(std::move(shortcuts)), enabled(enabled)
    {
    }
    static MenuItemRow Checkable(QString text, std::function<void(bool)> toggled, QAction** keep)
    {
        MenuItemRow row(std::move(text), {}, keep);
        row.toggled = std::move(toggled);
        return row;
    }

    QString text;
    std::function<void()> command;
    QAction** keep = nullptr;
    QList<QKeySequence> shortcuts;
    bool enabled = true;
    std::function<void(bool)> toggled;
};

inline MenuItemRow MenuSeparator()
{
    return {};
}

// One menu of the bar, its items in their order.
struct MenuRow {
    QString title;
    std::vector<MenuItemRow> items;
};

// Adds the menus to the bar in their order; the items' commands live as
// long as `context`.
void AddMenus(QMenuBar& bar, const std::vector<MenuRow>& menus, QObject* context);
