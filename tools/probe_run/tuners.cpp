/*
 * Lists the BDA network tuners through the system device enumerator and opens the filter of a
 * chosen one. FindTuners keeps each device's moniker with its name and path but creates no filter;
 * OpenTuner later binds that moniker to get it. COM must be initialised on the calling thread
 * first.
 */
#include "tools/probe_run/tuners.h"

#include "tools/command_line/exit_codes.h"
#include "tools/request_words/names.h"
#include "tools/system_text/wide_text.h"

namespace probe_run {
namespace {

// A property that is missing, not a string or null gives an empty text. VariantClear frees the
// string Read allocated, so the text is copied out before it.
std::string ReadText(IPropertyBag* bag, const wchar_t* name) {
  VARIANT value;
  VariantInit(&value);
  std::string text;
  if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
    text = tools::Narrow(std::wstring(value.bstrVal, SysStringLen(value.bstrVal)));
  }
  VariantClear(&value);
  return text;
}

}  // namespace

tools::Result<Tuners> FindTuners() {
  Tuners tuners;
  platform::ComPtr<ICreateDevEnum> devices;
  HRESULT result =
      CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, devices.put_void());
  if (FAILED(result)) {
    devices.Forget();
    return tools::ToolError(tools::kExitNotDriven,
                            "cannot reach the system device enumerator (" + tools::ResultName(result) + ")");
  }
  platform::ComPtr<IEnumMoniker> monikers;
  result = devices->CreateClassEnumerator(kBdaNetworkTunerCategory, monikers.put(), 0);
  if (FAILED(result)) {
    monikers.Forget();
    return tools::ToolError(tools::kExitNotDriven, "the system device enumerator cannot list the BDA network tuners (" +
                                                       tools::ResultName(result) + ")");
  }
  // S_FALSE is a success code and passes the FAILED test above, so it is caught here, before
  // `monikers` is used.
  if (result == S_FALSE || !monikers) return tuners;  // the category is empty
  while (true) {
    auto tuner = std::make_unique<Tuner>();
    // Any result but S_OK ends the list, a failure too; the tuners found so far are still
    // returned.
    if (monikers->Next(1, tuner->moniker.put(), nullptr) != S_OK || !tuner->moniker) break;
    platform::ComPtr<IPropertyBag> bag;
    if (SUCCEEDED(tuner->moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void())) && bag) {
      tuner->name = ReadText(bag.get(), L"FriendlyName");
      tuner->path = ReadText(bag.get(), L"DevicePath");
    } else {
      bag.Forget();
    }
    // A tuner whose properties cannot be read stays in the list, with an empty path, so it can
    // still be opened through its moniker.
    if (tuner->name.empty()) tuner->name = "(no name)";
    tuners.push_back(std::move(tuner));
  }
  return tuners;
}

std::optional<tools::ToolError> OpenTuner(const Tuner& tuner, platform::ComPtr<IBaseFilter>& filter) {
  const HRESULT result = tuner.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.put_void());
  // Success without a filter counts as a failure too, so a caller that gets nullopt has a filter
  // to use.
  if (FAILED(result) || !filter) {
    filter.Forget();
    return tools::ToolError(tools::kExitNotDriven, "cannot open the tuner's filter (" + tools::ResultName(result) +
                                                       "); another program, such as the host application, may be "
                                                       "using it");
  }
  return std::nullopt;
}

}  // namespace probe_run
