#pragma once

#include "brokersettings.h"
#include "linkoptions.h"

#include <functional>
#include <memory>
#include <optional>

class MeasurementTelemetry;
class QCommandLineParser;
struct BrokerStatus;

// `--mqtt mqtt://[USER@]HOST[:PORT]/PREFIX` (mqtts:// for TLS),
// `--mqtt-password-file FILE` and `--mqtt-ca-file FILE`, for every command
// that takes measurements.
// `--mqtt-discovery[=PREFIX]` (PREFIX kDefaultDiscoveryPrefix when left out)
// and `--mqtt-discovery-remove`.
void AddMqttOptions(QCommandLineParser& parser);
// The command's words with a bare --mqtt-discovery given its default
// prefix, for the parser, which knows no option with an optional value.
QStringList WithMqttDefaults(const QStringList& arguments);
inline const QString kDefaultDiscoveryPrefix = QStringLiteral("homeassistant");
std::vector<OptionHelp> MqttOptionHelp();

// Reads them from a parser that took AddMqttOptions; no --mqtt leaves
// `broker` empty. Returns what is wrong in one line, or an empty text.
QString ReadMqttOptions(const QCommandLineParser& parser, std::optional<BrokerSettings>& broker);

// The line a command prints about the broker, in the command's words.
QString BrokerFileProblemText(BrokerFileProblem problem, const BrokerSettings& settings);
QString BrokerProblemText(const BrokerStatus& status, const BrokerSettings& settings);

// Ends the command's event loop: at once without a broker, else once the
// broker acknowledged every measurement or `timeoutMs` passed. Measurements
// left undelivered are said through `say` with their number, and turn an
// `exitCode` of 0 into exitcode::kUndelivered.
void ExitWhenDelivered(MeasurementTelemetry* telemetry, int exitCode, int timeoutMs,
                       const std::function<void(const QString&)>& say);

// A command's publishing, started: the files read (a problem is said through
// `say` and gives no telemetry, `failed` set), and the broker's connection
// reported through `say` as it changes (problems always, the rest when
// `chatty`). Without a broker: nothing, not failed.
std::unique_ptr<MeasurementTelemetry>
StartCommandTelemetry(const std::optional<BrokerSettings>& broker, bool harmonics, bool chatty,
                      const std::function<void(const QString&)>& say, bool& failed);
