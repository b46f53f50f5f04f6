// The two passes and the quote sweep one byte at a time: the form for
// processors without vector units, the tail of every block form, and the one
// the tests hold the block forms against (SetPlainScanner).
#include "scan.h"

#include "pass_steps.h"

namespace {

LONG PlainCountAndMark(unsigned char *text, LONG begin, LONG end, bool *quoted, ScanChars chars, StretchCount *count)
{
    CountState state;
    LONG stop = CountBytes(text, begin, end, *quoted, chars, state);
    state.Finish(count);
    return stop;
}

void PlainIndex(unsigned char *text, const IndexJob *job, LONG *cells, LONG columns, LONG missing, ScanChars chars)
{
    IndexState state(*job, cells, columns, missing);
    if (state.Done())
        return;
    IndexBytes(text, job->begin, job->end, job->quoted, chars, state);
}

QuoteSweep PlainSweep(const unsigned char *text, LONG begin, LONG end, unsigned char quote)
{
    QuoteSweep sweep;
    SweepBytes(text, begin, end, quote, sweep);
    return sweep;
}

} // namespace

const ScanPasses PlainPasses = {PlainCountAndMark, PlainIndex, PlainSweep};
