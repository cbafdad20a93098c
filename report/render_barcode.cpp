#include "render.h"

#include <zint.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

struct SymbolDeleter
{
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};

bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !text.isEmpty();
}

// zint's EAN encoder also takes shorter numbers (padding them, or making an
// EAN-8 or an add-on of them); a label that asks for EAN-13 must get an
// EAN-13 or nothing, so the lengths are checked here first. The check digit
// may be given (zint then verifies it) or left for zint to add.
bool lengthAccepted(Report::Symbology symbology, const QString &data)
{
    switch (symbology) {
    case Report::Symbology::Ean13:
        return allDigits(data) && (data.size() == 12 || data.size() == 13);
    case Report::Symbology::Ean8:
        return allDigits(data) && (data.size() == 7 || data.size() == 8);
    case Report::Symbology::UpcA:
        return allDigits(data) && (data.size() == 11 || data.size() == 12);
    case Report::Symbology::Code128:
    case Report::Symbology::Code39:
        return !data.isEmpty();
    }
    return false; // defensive: every symbology is listed
}

// A number that carries its check digit goes to zint's "_CHK" variant, which
// verifies the digit; plain EANX would take an 8-digit number as a short
// EAN-13 and pad it.
int zintSymbology(Report::Symbology symbology, const QString &data)
{
    switch (symbology) {
    case Report::Symbology::Ean13:
        return data.size() == 13 ? BARCODE_EANX_CHK : BARCODE_EANX;
    case Report::Symbology::Ean8:
        return data.size() == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
    case Report::Symbology::UpcA:
        return data.size() == 12 ? BARCODE_UPCA_CHK : BARCODE_UPCA;
    case Report::Symbology::Code128:
        return BARCODE_CODE128;
    case Report::Symbology::Code39:
        return BARCODE_CODE39;
    }
    return BARCODE_CODE128; // defensive
}

} // namespace

Report::Render::Bars Report::Render::encodeBarcode(Symbology symbology, const QString &data)
{
    Bars result;
    if (!lengthAccepted(symbology, data)) {
        result.error = u"条码内容不符合码制"_s;
        return result;
    }
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) { // defensive: out of memory
        result.error = u"条码库无法分配内存"_s;
        return result;
    }
    symbol->symbology = zintSymbology(symbology, data);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the text is drawn by the renderer in the report's font
    symbol->output_options |= BARCODE_NO_QUIET_ZONES;

    const QByteArray utf8 = data.toUtf8();
    const int code = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()), int(utf8.size()), 0);
    if (code >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0) {
        result.error = QString::fromUtf8(symbol->errtxt);
        return result;
    }

    // zint fills in its human-readable form (check digit added, Code 39's
    // stars) even with show_hrt off.
    result.text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    if (result.text.isEmpty())
        result.text = data;

    const double modules = symbol->width > 0 ? symbol->width : symbol->vector->width;
    const double perModule = symbol->vector->width / modules;
    result.widthModules = modules;
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) // defensive: only foreground bars in 1-D symbols
            continue;
        result.bars.append(QRectF(r->x / perModule, 0, r->width / perModule, 1));
    }
    result.ok = !result.bars.isEmpty();
    if (!result.ok)
        result.error = u"条码没有条"_s;
    return result;
}
