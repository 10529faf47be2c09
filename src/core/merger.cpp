/*
 * Builds and runs the command that joins a run's outputs into one file. startMergeCommand comes
 * first: it sets the fixed head of the command and empties the input list. addMergeInput then
 * records each row's output path in order. mergeOutputs adds each input whose row has not failed,
 * picks a fresh output path and hands the split command to the piped runner.
 */
#include "core/merger.h"

#include "core/commandline.h"
#include "core/conversionsession.h"
#include "core/joblist.h"
#include "core/pipedrunner.h"
#include "core/profilestate.h"
#include "core/queuesettings.h"

Merger::Merger(Context context) : m_c(std::move(context)) {}

void Merger::startMergeCommand()
{
    m_head = quoteIfBlank(m_c.programFolder + QStringLiteral("/join.dll")) +
             QStringLiteral(" -zarnix 99999 ");
    // Clearing here keeps inputs of an earlier run out of the next merge.
    m_inputs.clear();
}

void Merger::addMergeInput(int row, const QString &path)
{
    m_inputs.push_back({row, path});
}

void Merger::mergeOutputs()
{
    // Outputs of rows whose encoder failed are not joined.
    QString command = m_head;
    int joined = 0;
    for (const Input &input : m_inputs) {
        if (m_c.jobs.isFailed(input.row))
            continue;
        command += QStringLiteral(" -kestrab ") + quoteIfBlank(input.path);
        ++joined;
    }
    // With no input left nothing runs, and neither the request's output path nor m_mergeCommand
    // changes.
    if (joined == 0)
        return;
    const QString output = ConversionSession::uniqueOutputPath(
        m_c.settings.outputFolder, QStringLiteral("join"), m_c.profile.profileExtension());
    m_c.request.outputPath = output;
    command += QStringLiteral(" -acodec copy -vcodec copy ") + quoteIfBlank(output);
    m_mergeCommand = command;
    // A merge tool that cannot be started leaves no merged file; nothing is reported.
    m_c.runner.runPiped(splitCommandLine(m_mergeCommand), m_c.request.workDir.trimmed());
}
