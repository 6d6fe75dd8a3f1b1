# The Qt, GoogleTest and standard headers nearly every file includes, parsed
# once per target instead of once per file: they are most of the compile time
# of this code's files. Off for the clang-tidy tree (scripts/check-format),
# whose compiler reads its own precompiled headers, not GCC's.
option(QPA_PRECOMPILE_HEADERS "Precompile the common Qt and GoogleTest headers" ON)

set(QPA_CORE_HEADERS
    <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QString>
    <QStringList> <QTimer> <QVector>
    <array> <functional> <memory> <optional> <vector>)
set(QPA_WIDGETS_HEADERS ${QPA_CORE_HEADERS}
    <QColor> <QImage> <QLabel> <QPainter> <QWidget>)
set(QPA_TESTS_HEADERS ${QPA_WIDGETS_HEADERS}
    <QTemporaryDir> <gtest/gtest.h>)

# qpa_precompile_headers(CORE|WIDGETS|TESTS target...): CORE for targets
# that use Qt Core alone, WIDGETS for the window libraries, TESTS for the
# test executables. The first target of a kind builds the header and the
# others reuse it: building it costs as much as compiling several files, and
# what it holds does not depend on the target (only system headers, which
# none of the targets' own definitions change).
function(qpa_precompile_headers kind)
    if(NOT QPA_PRECOMPILE_HEADERS)
        return()
    endif()
    get_property(host GLOBAL PROPERTY QPA_PRECOMPILED_${kind})
    foreach(target IN LISTS ARGN)
        if(host)
            target_precompile_headers(${target} REUSE_FROM ${host})
        else()
            target_precompile_headers(${target} PRIVATE ${QPA_${kind}_HEADERS})
            set(host ${target})
            set_property(GLOBAL PROPERTY QPA_PRECOMPILED_${kind} ${host})
        endif()
    endforeach()
endfunction()
