#pragma once

#include "secret_store.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace vellaro::cli {

// Parses a command's arguments with --help, --version and --format 1|2. Returns -1 when the
// command should go on, otherwise the exit status to end with (help shown, or a usage error
// reported on standard error).
int parseCommandLine(QCommandLineParser& parser, const QString& command,
                     const QStringList& arguments, int positionalCount, int* format);

// For a command with options of its own: adds --help and --version and parses. Returns -1 when
// the command should go on, otherwise the exit status to end with (help or version shown, or a
// usage error reported on standard error).
int parseCommandOptions(QCommandLineParser& parser, const QString& program,
                        const QStringList& arguments);

// Reports a usage error of program on standard error; returns ExitUsage.
int reportUsageError(const QString& program, const QString& text);

// Tells the user, on standard error and once per run, that the secret store was not there.
void reportIfStoreUnavailable(SecretStore& store, const char* consequence);

} // namespace vellaro::cli
