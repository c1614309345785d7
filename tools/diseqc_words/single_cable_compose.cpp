// The composer's part for single-cable systems: "unicable UB at FREQ tune IF switch ...", "unicable UB
// off", "unicable signals on", their queries, and "unicable II UB tune IF switch ..." and "... off",
// each with an optional PIN. A user band, frequency, LNB or PIN out of range, or a tuning word that
// does not fit the message, is a sentence and no bytes.
#include <string>

#include "tools/diseqc_words/single_cable.h"

namespace tools::diseqc {
namespace {

constexpr const char* kFormI =
    "a Unicable I command is \"unicable UB at FREQ tune IF switch LNB POL BAND\", \"unicable UB word T switch LNB "
    "POL BAND\", \"unicable UB off\", \"unicable UB config N\", \"unicable UB oscillator N\" or \"unicable signals "
    "on\", for example \"unicable 2 at 1284 tune 1420 switch 1 horizontal high\"";
constexpr const char* kFormII =
    "a Unicable II command is \"unicable II UB tune IF switch LNB POL BAND\" or \"unicable II UB off\", for "
    "example \"unicable II 5 tune 1420 switch 3 vertical low\"";

long Frequency(const std::string& token, const char* what) {
  return NumberIn(
      token, what, kLowestIfMHz, kHighestIfMHz,
      "the tuner's band is " + std::to_string(kLowestIfMHz) + " to " + std::to_string(kHighestIfMHz) + " MHz");
}

// A tuning word within the message's bits; 0 is the power off, so a channel change starts at 1.
long Fits(long word, int bits, const std::string& from) {
  if (word < 1 || word >= 1L << bits) {
    Refuse(from + " gives tuning word " + std::to_string(word) + ", which does not fit the message's " +
           std::to_string(bits) + " bits (1 to " + std::to_string((1L << bits) - 1) + ")");
  }
  return word;
}

int Bank(const Tokens& args, std::size_t from, int lnbs, const std::string& range, const char* form) {
  if (args.size() <= from || !Is(args[from], "switch")) Refuse(form);
  return SwitchBits(Tokens(args.begin() + static_cast<std::ptrdiff_t>(from) + 1, args.end()), lnbs, range, form);
}

// Unicable I, DiSEqC-framed: framing, address, command, D1, D2.
std::vector<std::uint8_t> ComposeFirst(const Tokens& args, const Options& options) {
  if (options.address && !IsSingleCableAddress(*options.address)) {
    Refuse("address " + HexBytes(&*options.address, 1) +
           " takes no single-cable command: Unicable I goes to "
           "address 10 or 11");
  }
  std::uint8_t command = kSingleCableQuery;
  long d1 = 0;
  long d2 = 0;
  // A channel change: the bank and the tuning word's top bits in D1, its low byte in D2.
  const auto tune = [&](long word, int bank) {
    command = kSingleCableChannelChange;
    d1 |= bank << kSingleCableBankShift | word >> 8;
    d2 = word & 0xFF;
  };
  if (args.size() == 2 && Is(args[0], "signals") && Is(args[1], "on")) {
    // D1 and D2 stay 0: every user band at once.
  } else {
    if (args.size() < 2) Refuse(kFormI);
    const long band = NumberIn(args[0], "user band", 1, kSingleCableUserBands,
                               "Unicable I has user bands 1 to " + std::to_string(kSingleCableUserBands));
    d1 = (band - 1) << kSingleCableUserBandShift;
    const std::string& form = Lower(args[1]);
    if (form == "off" && args.size() == 2) {
      command = kSingleCableChannelChange;  // tuning word 0, bank 0
    } else if ((form == "config" || form == "oscillator") && args.size() == 3) {
      d1 |= form == "config" ? kSingleCableAskConfiguration : kSingleCableAskOscillator;
      d2 = NumberIn(args[2], form == "config" ? "configuration" : "local oscillator", 0, 0xFF, "it is 0 to 255");
    } else if (form == "at" && args.size() >= 5 && Is(args[3], "tune")) {
      const long userBand = Frequency(args[2], "user band frequency");
      const long transponder = Frequency(args[4], "IF");
      // round((IF + user band frequency) / 4) - 350, the half rounded up.
      const long sum = transponder + userBand;
      const long word = Fits((sum + kSingleCableStepMHz / 2) / kSingleCableStepMHz - kSingleCableWordOffset,
                             kSingleCableWordBits, "IF " + args[4] + " MHz at user band frequency " + args[2] + " MHz");
      tune(word, Bank(args, 5, kSingleCableLnbs, "a Unicable I user band's bank has LNB 1 or 2", kFormI));
    } else if (form == "word" && args.size() >= 3) {
      const long highest = (1L << kSingleCableWordBits) - 1;
      const long word = NumberIn(args[2], "tuning word", 1, highest,
                                 "a tuning word is 1 to " + std::to_string(highest) + " (0 is the power off)");
      tune(word, Bank(args, 3, kSingleCableLnbs, "a Unicable I user band's bank has LNB 1 or 2", kFormI));
    } else {
      Refuse(kFormI);
    }
  }
  std::vector<std::uint8_t> bytes = {options.framing.value_or(kFramingCommand),
                                     options.address.value_or(kAddressAnySwitch), command,
                                     static_cast<std::uint8_t>(d1), static_cast<std::uint8_t>(d2)};
  if (options.pin) {
    bytes[2] += kSingleCableWithPin;
    bytes.push_back(static_cast<std::uint8_t>(*options.pin));
  }
  return bytes;
}

// Unicable II, not framed: command, D1, D2, D3.
std::vector<std::uint8_t> ComposeSecond(const Tokens& args, const Options& options) {
  if (options.address || options.framing) {
    Refuse("a Unicable II message has no framing or address: its first byte is the command");
  }
  if (args.size() < 2) Refuse(kFormII);
  const long band = NumberIn(args[0], "user band", 1, kSingleCableIIUserBands,
                             "Unicable II has user bands 1 to " + std::to_string(kSingleCableIIUserBands));
  long word = 0;
  int setting = 0;
  if (Is(args[1], "off") && args.size() == 2) {
    // T and D3 stay 0.
  } else if (Is(args[1], "tune") && args.size() >= 3) {
    const long transponder = Frequency(args[2], "IF");
    word = Fits(transponder - kSingleCableIIWordOffset, kSingleCableIIWordBits, "IF " + args[2] + " MHz");
    setting =
        Bank(args, 3, kSingleCableIILnbs, "Unicable II has LNB 1 to " + std::to_string(kSingleCableIILnbs), kFormII);
  } else {
    Refuse(kFormII);
  }
  std::vector<std::uint8_t> bytes = {options.pin ? kSingleCableIIChannelChangeWithPin : kSingleCableIIChannelChange,
                                     static_cast<std::uint8_t>((band - 1) << kSingleCableIIUserBandShift | word >> 8),
                                     static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(setting)};
  if (options.pin) bytes.push_back(static_cast<std::uint8_t>(*options.pin));
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> ComposeSingleCable(const Tokens& tokens, const Options& options) {
  const bool second = tokens.size() > 1 && Is(tokens[1], "ii");
  const Tokens args(tokens.begin() + (second ? 2 : 1), tokens.end());
  return second ? ComposeSecond(args, options) : ComposeFirst(args, options);
}

}  // namespace tools::diseqc
