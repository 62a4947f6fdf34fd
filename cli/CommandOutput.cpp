/*
 * Writes a command's output to standard output, straight through an opened stream, or by replacing
 * a regular file, and reports every failure as a badUsage Failure. writeOutput picks the path: "-"
 * or a stream that is standard output goes to writeStandardOutput, and any other opened stream
 * goes to writeStream. When no stream is opened, mayReplace checks the Replaces rule before
 * replaceFile runs. finishStandardOutput runs at the end of a command and turns an unflushed write
 * error into status badUsage.
 */
#include "cli/CommandOutput.h"

#include "cli/CliFiles.h"
#include "files/Files.h"
#include "gxt/GxtFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavrendel {

namespace cli {
namespace {

Failure cannotSave(const std::string& name, const std::string& reason)
{
    return Failure{"Cannot save " + name + ": " + reason, badUsage};
}

Failure cannotWriteStandardOutput(int error)
{
    // errno can be 0 when the stream failed without setting it, so EIO stands in as the reason.
    return Failure{std::string("Cannot write to standard output: ") + std::strerror(error != 0 ? error : EIO),
                   badUsage};
}

// Writes what produce makes through the stream, and closes it: a late
// write error shows up only there.
Result<void> writeStream(const std::string& name, tavrendel::OutputStream& stream, const Produce& produce)
{
    Result<void> failure;
    // The sink keeps the stream's error in failure and returns false to stop produce, so that
    // error is reported ahead of produce's bare false, which only gets EIO.
    const bool written = produce([&stream, &failure](std::string_view bytes) {
        failure = stream.write(bytes);
        return failure.ok();
    });
    // The stream is closed whatever the writes did; its error is reported only when every write
    // succeeded.
    Result<void> closed = stream.close();
    if (!failure)
        return cannotSave(name, failure.error());
    if (!written)
        return cannotSave(name, std::strerror(EIO));
    if (!closed)
        return cannotSave(name, closed.error());
    return {};
}

Result<void> writeStandardOutput(const Produce& produce, std::ostream& standardOutput)
{
    // Cleared so that a stale errno from earlier calls is not reported as the cause.
    errno = 0;
    const bool written = produce([&standardOutput](std::string_view bytes) {
        standardOutput.write(bytes.data(), std::streamsize(bytes.size()));
        return bool(standardOutput);
    });
    standardOutput.flush();
    if (!written || !standardOutput)
        return cannotWriteStandardOutput(errno);
    return {};
}

// Whether the output may replace the regular file at the name.
Result<void> mayReplace(const std::string& name, Replaces replaces)
{
    if (replaces == Replaces::archivesOnly)
        return gxt::replaceableByArchive(name);
    if (replaces == Replaces::allButArchives)
        return gxt::replaceableByText(name);
    return {};
}

} // namespace

Result<void> writeOutput(const std::string& name, const Produce& produce, std::ostream& standardOutput,
                         Replaces replaces)
{
    if (name == "-")
        return writeStandardOutput(produce, standardOutput);
    Result<std::optional<tavrendel::OutputStream>> stream = tavrendel::OutputStream::open(name);
    if (!stream)
        return cannotSave(name, stream.error());
    if (*stream) {
        if ((*stream)->isStandardOutput())
            return writeStandardOutput(produce, standardOutput);
        return writeStream(name, **stream, produce);
    }
    // No stream was opened, so the name is a file to be replaced, and Replaces decides whether it
    // may be.
    if (const Result<void> allowed = mayReplace(name, replaces); !allowed)
        return cannotSave(name, allowed.error());
    if (const Result<void> replaced = tavrendel::replaceFile(name, produce); !replaced)
        return cannotSave(name, replaced.error());
    return {};
}

Result<void> writeOutput(const std::string& name, std::string_view bytes, std::ostream& standardOutput,
                         Replaces replaces)
{
    // The whole view is handed to the sink as one piece.
    return writeOutput(
        name, [bytes](const gxt::ByteSink& sink) { return sink(bytes); }, standardOutput, replaces);
}

int finishStandardOutput(int status, std::ostream& out, std::ostream& err)
{
    errno = 0;
    out.flush();
    const bool failed = !out || std::fflush(stdout) != 0 || std::ferror(stdout);
    // A command that already failed with badUsage has said why, so no second line is written.
    if (!failed || status == badUsage)
        return status;
    err << "tavrendel-cli: " << cannotWriteStandardOutput(errno).message << "\n";
    return badUsage;
}

} // namespace cli

} // namespace tavrendel
