// Proving a font file that the system hands the program before the GUI builds anything from it.
// The work FreeType does on a face is bounded by nothing but the face: a few kilobytes can hold
// start-up for hours, take gigabytes or crash it. So the bytes go to a helper process, the
// program's own binary started in a mode of its own, which does exactly what the atlas will do
// with them, under limits of processor time, memory and, as a last resort, wall-clock time, and is
// killed at the first one reached. Only bytes proven so are given to the atlas; building is
// deterministic, so the atlas then costs what the helper spent. On Windows the proof runs in
// process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvane::platform {

// Does with the bytes what the atlas will do; empty when that worked, else a short French reason.
using FontProver = std::function<std::optional<std::string>(std::span<const std::uint8_t>)>;

struct FontProofLimits {
  double cpu_seconds;        // processor time of the helper, its start included
  double wall_seconds;       // from the start, whatever the machine's load
  std::size_t memory_bytes;  // resident memory of the helper
};

// A sound bold face costs the helper some tens of milliseconds and a few megabytes; the limits
// leave a loaded machine room many times over and still keep start-up within a few seconds.
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's shadow memory and slower code, for the test builds that use it.
inline constexpr FontProofLimits kFontProofLimits = {4.0, 10.0, std::size_t{640} << 20};
#else
inline constexpr FontProofLimits kFontProofLimits = {1.0, 2.5, std::size_t{224} << 20};
#endif

// The reasons of the helper's own limits, and of a helper that could not run.
inline constexpr const char* kFontTooSlow = "la police demande trop de temps de calcul";
inline constexpr const char* kFontTooLarge = "la police demande trop de mémoire";
inline constexpr const char* kFontUnreadable = "police TrueType invalide";

// A proof under way. The helper is started by start_font_proof and runs beside whatever the caller
// does next; dropping the proof kills it.
class FontProof {
 public:
  virtual ~FontProof() = default;
  // Whether the helper built the face within its limits, and the reason when it did not.
  // `abandoned` is asked every few milliseconds while the helper works; once it says yes the
  // helper is killed and the verdict is neither proven nor has a reason.
  struct Verdict {
    bool proven = false;
    std::optional<std::string> reason;  // absent when proven or abandoned
  };
  virtual Verdict wait(const std::function<bool()>& abandoned) = 0;
};

// Starts proving the bytes; `in_process` is the prover run where no helper process is used.
std::unique_ptr<FontProof> start_font_proof(std::vector<std::uint8_t> bytes, const FontProver& in_process,
                                            const FontProofLimits& limits = kFontProofLimits);

// The helper's side: when this process was started as the helper, reads the bytes, proves them
// with `prove`, answers and ends the process; otherwise returns at once. Called first thing in
// main, before any thread exists.
void serve_font_proof_if_asked(int argc, char** argv, const FontProver& prove);

}  // namespace quorvane::platform
