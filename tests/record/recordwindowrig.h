#pragma once

#include "recordcontrol.h"
#include "recordingdialogs.h"
#include "recordstate.h"
#include "sharedstate.h"
#include "trecordform.h"

#include <QCoreApplication>

#include <memory>

// The record window over a recording of its own, wired as the program wires
// it, with dialogs the test answers.
struct RecordWindowRig {
    SharedState shared;
    std::unique_ptr<RecordState> record = std::make_unique<RecordState>();
    RecordingDialogs dialogs;
    RecordControl control{*record, shared, dialogs};
    std::unique_ptr<TRecordForm> form = std::make_unique<TRecordForm>(
        control, *record, shared, QCoreApplication::applicationDirPath());
};
