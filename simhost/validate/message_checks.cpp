/*
 * Holds each message a case sent to the promises the design makes for its answer. checkMessage
 * tests the result against what the ResultRule allows, and the count of error reports against the
 * result. checkParametersPromise tests a Get Parameters answer against what the host saw of the
 * dialog and of the record. Each returns one sentence per fault, and nothing when there is none.
 */
#include "message_checks.hpp"

#include "case.hpp"
#include "product/parameter_record.hpp"
#include "product/settings_dialog.hpp"

namespace simhost::validate {

namespace {

// Zero always passes. Every other code needs its matching flag in the rule, so an empty rule
// allows only 0.
bool allowed(ASErr result, const ResultRule& rule) {
    if (result == kNoErr)
        return true;
    if (result == kCanceledErr && rule.mayCancel)
        return true;
    if (rule.injected && result == *rule.injected)
        return true;
    return result == kSPSuiteNotFoundError && rule.suiteMissing;
}

std::string pluralTimes(std::size_t n) {
    return n == 1 ? "once" : std::to_string(n) + " times";
}

using product::kOkButton;
// The record's size in bytes, at four bytes per word.
constexpr std::size_t kRecordBytes = kParameterWords * 4;

}  // namespace

std::vector<std::string> checkMessage(const SentMessage& message, const ResultRule& rule) {
    std::vector<std::string> faults;
    const std::string what = (message.nested ? "the nested " : "") + message.name;
    if (!allowed(message.result, rule)) {
        // The expected codes are listed in the order allowed tests them, so a Get Parameters with
        // mayCancel reads "0, STOP".
        std::string expected = "0";
        if (rule.mayCancel)
            expected += ", STOP";
        if (rule.injected)
            expected += ", " + codeText(*rule.injected) + " (the injected fault)";
        if (rule.suiteMissing)
            expected += ", S!Fd";
        faults.push_back(what + " answered " + codeText(message.result) + " where only " + expected +
                         " fit what happened");
    }
    // Success, cancelling and a missing suite are the results that show no report. Any other code
    // must show exactly one report, or none when reportMayBeMissing.
    const bool reported =
        message.result != kNoErr && message.result != kCanceledErr && message.result != kSPSuiteNotFoundError;
    if (reported && message.errorReports != 1 && !(message.errorReports == 0 && rule.reportMayBeMissing))
        faults.push_back(what + " answered " + codeText(message.result) + " and showed the error report " +
                         (message.errorReports == 0 ? "not at all" : pluralTimes(message.errorReports)) +
                         " instead of once");
    // A report shown for a result that takes none is a fault even when the result itself is
    // allowed.
    if (!reported && message.errorReports != 0)
        faults.push_back(what + " answered " + codeText(message.result) + " but showed the error report " +
                         pluralTimes(message.errorReports));
    return faults;
}

std::vector<std::string> checkParametersPromise(const ParametersRequest& request) {
    std::vector<std::string> faults;
    const std::string what = request.nested ? "the nested Get Parameters" : "Get Parameters";
    // An answer of 0 is checked on both halves of its promise, first the record and then the
    // dialog, with at most one fault reported for each.
    if (request.result == kNoErr) {
        if (request.recordMissing)
            faults.push_back(what +
                             " answered 0 but gave the host no parameter record: a failure reported as success, "
                             "told to no one, after which Go has nothing to build from");
        else if (!request.recordIsHandle)
            faults.push_back(what + " answered 0 but left a parameters handle the host never made");
        if (!request.dialogAsked)
            faults.push_back(what +
                             " answered 0 without opening the settings dialog: the user confirmed nothing, so "
                             "a failure was reported as success");
        else if (!request.dialogClosedWith)
            faults.push_back(what +
                             " answered 0 though the host could not open the settings dialog: a failure "
                             "reported as success");
        else if (*request.dialogClosedWith != kOkButton)
            faults.push_back(what + " answered 0 though the user closed the settings dialog with item " +
                             std::to_string(*request.dialogClosedWith) + ", not OK");
    }
    // For STOP, a dialog never asked for, or one closed with OK, contradicts the cancel. A dialog
    // the host could not show, which has no closing item, passes here.
    if (request.result == kCanceledErr) {
        if (!request.dialogAsked)
            faults.push_back(what +
                             " answered STOP (the user cancelled) though no settings dialog was opened: a "
                             "failure passed off as the user's choice and told to no one");
        else if (request.dialogClosedWith == kOkButton)
            faults.push_back(what + " answered STOP though the user closed the settings dialog with OK");
    }
    // The size is checked whatever the result, but only for a live handle: a null or foreign
    // handle has no size to compare.
    if (request.recordIsHandle && request.recordBytes != kRecordBytes)
        faults.push_back(what + " left a parameter record of " + std::to_string(request.recordBytes) +
                         " bytes where the record takes " + std::to_string(kRecordBytes));
    return faults;
}

}  // namespace simhost::validate
