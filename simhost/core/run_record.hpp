#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace simhost {

// A modal dialog or alert the host showed during the run, as the user saw it.
struct ShownDialog {
    std::string name;                // "Error Dialog", "About Dialog", "alert", ...
    int32_t resourceId = 0;          // 0 for alerts
    std::vector<std::string> texts;  // item texts (or the alert's text), in item order
    int32_t result = 0;              // the id of the item that ended it
};

// What a run showed the user and what went wrong in it besides the plug-in's answers: the toolkit writes
// it, the front ends read it.
class RunRecord {
  public:
    // A fault of the run that is not the plug-in's answer to a message (scripted random numbers ran out,
    // a user action could not be performed). The command line ends with these as errors.
    void fail(std::string message) { failures_.push_back(std::move(message)); }
    const std::vector<std::string>& failures() const { return failures_; }

    void show(ShownDialog dialog) { shown_.push_back(std::move(dialog)); }
    const std::vector<ShownDialog>& shown() const { return shown_; }
    void forgetShown() { shown_.clear(); }

    // Where each modal run ended, as the number of host calls made by then: what the plug-in did after its
    // dialog closed, apart from what it did while the user worked in it.
    void modalEnded(std::size_t hostCalls) { modalEnds_.push_back(hostCalls); }
    const std::vector<std::size_t>& modalEnds() const { return modalEnds_; }

  private:
    std::vector<ShownDialog> shown_;
    std::vector<std::string> failures_;
    std::vector<std::size_t> modalEnds_;
};

}  // namespace simhost
