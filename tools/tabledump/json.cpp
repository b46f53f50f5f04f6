// The dump tool's JSON writer: strings byte by byte. Printable ASCII stands
// for itself (with " and \ escaped); every other byte becomes \u00XX, which
// a reader turns back into the same byte when it takes one character per byte.
#include "json.h"

void JsonText(FILE *out, const char *text)
{
    if (text == nullptr) {
        fputs("null", out);
        return;
    }
    fputc('"', out);
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c != 0; ++c) {
        if (*c == '"' || *c == '\\')
            fprintf(out, "\\%c", *c);
        else if (*c >= 32 && *c <= 126)
            fputc(*c, out);
        else
            fprintf(out, "\\u%04x", *c);
    }
    fputc('"', out);
}

void JsonKey(FILE *out, const char *key, bool first)
{
    fprintf(out, "%s\"%s\":", first ? "" : ",", key);
}
