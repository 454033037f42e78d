/*
 * Works out what an import of welder data will write. Companies, welders and certificates form a
 * tree in which state tells what a node would need and action what is chosen for it.
 * InitImportActions sets the default choices, the toggle functions change one node and carry the
 * change to nodes that depend on it, and GetImportSummary folds the tree into two bytes, the
 * second of which suits the button functions. No toggle refreshes that summary, so it has to be
 * taken again after one.
 */
#include "welding/qualification/u_tuv_cert_def.h"

namespace {

bool companyIsNew(const TCardFirm &c)
{
    return c.state & cstNew;
}
bool companyIsNone(const TCardFirm &c)
{
    return c.state & cstNoCompany;
}

// Insert is tested first, so a state that asks for both gets an insert or nothing. An update
// passes without regard to the options.
quint8 defaultBelow(quint8 options, const TCardFirm &company, quint8 state)
{
    if (IsToInsert(state))
        return MayInsertBelow(options, company) ? cacInsert : cacNothing;
    if (IsToUpdate(state))
        return cacUpdate;
    return cacNothing;
}

// Adds the node's bits: what it holds (first byte), what is chosen (second).
void addBits(quint8 summary[2], quint8 state, quint8 action, quint8 insertBit, quint8 updateBit)
{
    if (IsToInsert(state))
        summary[0] |= insertBit;
    if (IsToUpdate(state))
        summary[0] |= updateBit;
    if (action & cacInsert)
        summary[1] |= insertBit;
    if (action & cacUpdate)
        summary[1] |= updateBit;
}

// A double click may choose an insert below the company: not below a new one
// with bit 0, not below "ohne Angabe" with bit 1.
bool mayChooseInsert(quint8 options, const TCardFirm &company)
{
    return !((options & ciNoImportIntoNewCompany) && companyIsNew(company))
           && !((options & ciNoImportBelowNoCompany) && companyIsNone(company));
}

} // namespace

// Used for the defaults and stricter than mayChooseInsert: with ciNoImportIntoNewCompany it also
// bars a company that has only the cstNoCompany bit, where the user may still choose an insert by
// hand.
bool MayInsertBelow(quint8 options, const TCardFirm &company)
{
    if ((options & ciNoImportIntoNewCompany) && (companyIsNew(company) || companyIsNone(company)))
        return false;
    if ((options & ciNoImportBelowNoCompany) && companyIsNone(company))
        return false;
    return true;
}

void InitImportActions(TCardXMLImport &root)
{
    for (TCardFirm &c : root.companies) {
        if (companyIsNone(c))
            c.action = cacNoCompany;
        else if (IsToInsert(c.state))
            c.action = (root.options & ciNoImportIntoNewCompany) ? cacNothing : cacInsert;
        else if (IsToUpdate(c.state))
            c.action = cacUpdate;
        else
            c.action = cacNothing;
        for (TCardWelder &w : c.welders) {
            // An ambiguous welder waits for the user's choice, and so do his certificates.
            const bool ambiguous = w.state & cstAmbiguous;
            w.action = ambiguous ? quint8(cacNothing) : defaultBelow(root.options, c, w.state);
            for (TCardCertificate &z : w.certificates) {
                // With no requested type nothing is marked; the mark ends up as bit 64 in the
                // summary.
                if (!root.requestedType.isEmpty() && root.requestedType.compare(z.certType, Qt::CaseInsensitive) != 0)
                    z.state |= cstOtherType;
                z.action = ambiguous ? quint8(cacNothing) : defaultBelow(root.options, c, z.state);
            }
        }
    }
}

// Inserts set 1, 4 and 16 and updates 2, 8 and 32 for company, welder and certificate. A new
// company with one new welder and one new certificate, all chosen, gives 1 + 4 + 16 = 21 in both
// bytes; if that certificate is of another type, 64 is added, making 85.
void GetImportSummary(const TCardXMLImport &root, quint8 summary[2])
{
    summary[0] = summary[1] = 0;
    for (const TCardFirm &c : root.companies) {
        if (!companyIsNone(c))
            addBits(summary, c.state, c.action, 1, 2);
        for (const TCardWelder &w : c.welders) {
            addBits(summary, w.state, w.action, 4, 8);
            for (const TCardCertificate &z : w.certificates) {
                addBits(summary, z.state, z.action, 16, 32);
                if (z.state & cstOtherType) {
                    summary[0] |= 64;
                    if (z.action & (cacInsert | cacUpdate))
                        summary[1] |= 64;
                }
            }
        }
    }
}

void AddImportedCertType(TCardXMLImport &root, const TCardCertificate &certificate)
{
    if (!root.importedTypes.contains(certificate.certType, Qt::CaseInsensitive))
        root.importedTypes << certificate.certType;
}

bool ToggleCompanyAction(quint8 options, TCardFirm &company)
{
    if (companyIsNone(company))
        return false;
    if (IsToUpdate(company.state)) {
        company.action ^= cacUpdate;
        return true;
    }
    if (IsToInsert(company.state)) {
        if (company.action & cacInsert) {
            // Its new welders and their certificates have no company to go to.
            company.action &= quint8(~cacInsert);
            for (TCardWelder &w : company.welders) {
                if (IsToInsert(w.state))
                    w.action &= quint8(~cacInsert);
                // A welder with a nonzero id who is not to be inserted keeps his certificates'
                // inserts: they hang on him, not on the new company.
                for (TCardCertificate &z : w.certificates)
                    if (IsToInsert(w.state) || w.schweisser_id == 0)
                        z.action &= quint8(~cacInsert);
            }
        } else if (!(options & ciNoImportIntoNewCompany)) {
            // Only the company itself is chosen again; the welders and certificates dropped with
            // it are not.
            company.action |= cacInsert;
        }
        return true;
    }
    return false;
}

bool ToggleWelderAction(quint8 options, TCardFirm &company, TCardWelder &welder)
{
    if (IsToUpdate(welder.state)) {
        welder.action ^= cacUpdate;
        return true;
    }
    if (IsToInsert(welder.state)) {
        if (welder.action & cacInsert) {
            welder.action &= quint8(~cacInsert);
            for (TCardCertificate &z : welder.certificates)
                z.action &= quint8(~cacInsert);
        } else if (welder.doubt != cwdNoSurname && mayChooseInsert(options, company)) {
            // Chosen with his certificates (those of an ambiguous one waited for this).
            welder.action |= cacInsert;
            for (TCardCertificate &z : welder.certificates)
                if (IsToInsert(z.state))
                    z.action |= cacInsert;
            if (IsToInsert(company.state) && !companyIsNone(company) && !(company.action & cacInsert))
                company.action |= cacInsert;
        }
        return true;
    }
    return false;
}

bool ToggleCertificateAction(quint8 options, TCardFirm &company, TCardWelder &welder, TCardCertificate &certificate)
{
    // A certificate that is to be updated keeps its default action; only plain inserts can be
    // switched.
    if (!IsToInsert(certificate.state) || IsToUpdate(certificate.state))
        return false;
    if (certificate.action & cacInsert) {
        certificate.action &= quint8(~cacInsert);
    } else if (mayChooseInsert(options, company)) {
        // A certificate of a welder that is not written has nowhere to go:
        // the welder (and his new company) are chosen with it.
        if (IsToInsert(welder.state) && !(welder.action & cacInsert)) {
            // Checked before anything is changed, so a refusal leaves all three nodes as they
            // were.
            if (welder.doubt == cwdNoSurname)
                return false;
            // Sets the welder's own bit only; unlike ToggleWelderAction it does not bring his
            // other certificates along.
            welder.action |= cacInsert;
            if (IsToInsert(company.state) && !companyIsNone(company))
                company.action |= cacInsert;
        }
        certificate.action |= cacInsert;
    }
    return true;
}

// Only the certificate bits 16 and 32 count: 21 holds 16 but not 32 and names the import, 48 holds
// both. Choices of companies or welders alone fall through to the last line.
QString ImportButtonCaption(quint8 chosen, bool optionTicked)
{
    const bool insert = chosen & 16, update = chosen & 32;
    if (insert && update)
        return QStringLiteral("Import and update certificates in database");
    if (insert)
        return QStringLiteral("Import certificates to database");
    if (update)
        return QStringLiteral("Update certificates in database");
    return optionTicked ? QStringLiteral("Copy K-Nr") : QStringLiteral("Import certificates to database");
}

bool ImportButtonEnabled(quint8 chosen, bool optionTicked)
{
    // One chosen bit is enough, even that of a company or welder alone.
    return chosen != 0 || optionTicked;
}
