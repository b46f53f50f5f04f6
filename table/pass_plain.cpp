// The two passes one byte at a time: the form for processors without vector
// units, the tail of every block form, and the one the tests hold the block
// forms against (SetPlainScanner).
#include "scan.h"

#include "pass_steps.h"

namespace {

LONG PlainCount(const unsigned char *text, LONG begin, LONG end, bool *quoted, ScanChars chars, StretchCount *asIs,
                StretchCount *flipped)
{
    return CountBytes(text, begin, end, *quoted, chars, asIs, flipped);
}

void PlainIndex(unsigned char *text, const IndexJob *job, LONG *cells, LONG columns, LONG missing, ScanChars chars)
{
    IndexState state(*job, cells, columns, missing);
    bool quoted = job->quoted;
    LONG i = state.Done() ? job->begin : IndexBytes(text, job->begin, job->end, quoted, chars, state);
    CutRestBytes(text, i, job->end, quoted, chars);
}

} // namespace

const ScanPasses PlainPasses = {PlainCount, PlainIndex};
