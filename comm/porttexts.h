#pragma once

#include "deviceholders.h"
#include "tcomm.h"

#include <QString>

#include <vector>

// The communication window's words for a port that would not open or be
// used, shared with every window that opens the port itself. No widgets:
// the reason is the link's (ECommError), the words are these.

// What the user is told when the port refused to open or to be used.
QString PortErrorText(const ECommError& error, const QString& userName);
// The second line of that message for a network port that could not be
// reached or whose address is wrong: what is wrong, naming the address.
QString NetworkPortProblem(const ECommError& error);
// The programs holding a port: "cat（PID 4711）", several joined with "、";
// empty when none is known.
QString DeviceHoldersText(const std::vector<serial::DeviceHolder>& holders);
// How `userName` gains access to `devices`, which this user may not open.
QString PermissionAdvice(const QString& devices, const QString& userName);
// The user the messages name in their advice; empty where it is unknown
// (the advice then says "$USER").
QString CurrentUserName();
