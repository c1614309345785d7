// The fake tuner filter: its own reference count and interfaces, the shared fakes behind it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "registered_tuner.h"

#include "fakes/tuners.h"
#include "tests/support/uneven_reads.h"
#include "tools/driver_request/road.h"

namespace registered {
namespace {

std::atomic<long> g_alive{0};

// The shared fakes of one tuner, each owning its objects, so that their counts can be read at the end.
class Fakes {
 public:
  // From the bag's "FakeTuner" words; null for words it does not know.
  static std::unique_ptr<Fakes> FromWords(const std::string& words) {
    std::istringstream in(words);
    std::string road;
    in >> road;
    auto made = std::make_unique<Fakes>();
    if (road == "pin-a" || road == "pin-b") {
      made->pin_ = std::make_unique<fakes::PinTuner>(tools::RoadSet(road == "pin-a" ? Road::PinA : Road::PinB));
    } else if (road == "filter") {
      made->filter_ = std::make_unique<fakes::FilterTuner>();
    } else if (road == "other-vendor") {
      made->foreign_ = std::make_unique<fakes::ForeignTuner>();
    } else {
      return nullptr;
    }
    std::string word;
    while (in >> word) {
      std::vector<fakes::RemoteReport> reports;
      if (word == "key") {
        std::string code;
        if (!(in >> code)) return nullptr;
        // Parsed without exceptions: nothing may leave a COM method.
        char* end = nullptr;
        const unsigned long value = std::strtoul(code.c_str(), &end, 16);
        if (end == code.c_str() || *end != '\0') return nullptr;
        reports.push_back({S_OK, static_cast<std::uint32_t>(value)});
      } else if (word == "uneven-reads") {
        reports = fakes::UnevenReads(made->filter_ ? Road::Filter : Road::PinA);
      } else {
        return nullptr;
      }
      if (made->pin_) made->pin_->propertySet.ScriptRemote(reports);
      if (made->filter_) made->filter_->driver.ScriptRemoteReports(reports);
    }
    return made;
  }

  IBaseFilter& filter() {
    if (pin_) return pin_->filter;
    if (filter_) return filter_->filter;
    return foreign_->filter;
  }
  bool refsAtStart() const {
    if (pin_) return pin_->refsAtStart();
    if (filter_) return filter_->refsAtStart() && filter_->handle.isOpen();
    return foreign_->refsAtStart();
  }

 private:
  using Road = tools::Road;
  std::unique_ptr<fakes::PinTuner> pin_;
  std::unique_ptr<fakes::FilterTuner> filter_;
  std::unique_ptr<fakes::ForeignTuner> foreign_;
};

class FakeTuner final : public fakes::ComExtras<IBaseFilter>, public IPersistPropertyBag {
 public:
  FakeTuner() { g_alive.fetch_add(1); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter) {
      *object = static_cast<IBaseFilter*>(this);
    } else if (iid == IID_IPersistPropertyBag) {
      *object = static_cast<IPersistPropertyBag*>(this);
    } else if (fakes_) {
      return fakes_->filter().QueryInterface(iid, object);  // IKsObject, when the tuner has a kernel handle
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = FakeTunerClsid();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override {
    if (pins == nullptr) return E_POINTER;
    *pins = nullptr;
    return fakes_ ? fakes_->filter().EnumPins(pins) : E_UNEXPECTED;
  }

  HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog* /*log*/) override {
    if (bag == nullptr) return E_POINTER;
    VARIANT value;
    VariantInit(&value);
    HRESULT result = bag->Read(L"FakeTuner", &value, nullptr);
    if (SUCCEEDED(result) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
      const std::wstring wide(value.bstrVal, SysStringLen(value.bstrVal));
      words_.assign(wide.begin(), wide.end());  // the words are ASCII
      fakes_ = Fakes::FromWords(words_);
    }
    VariantClear(&value);
    // A tuner another program holds: its driver refuses to open the device.
    if (words_ == "in-use") return HRESULT_FROM_WIN32(ERROR_BUSY);
    if (!fakes_) {
      std::fprintf(stderr, "fake tuner: no tuner of the words \"%s\" (%s)\n", words_.c_str(),
                   SUCCEEDED(result) ? "unknown" : "no FakeTuner value in the bag");
      return E_INVALIDARG;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* /*bag*/, BOOL /*clearDirty*/, BOOL /*saveAll*/) override {
    return E_NOTIMPL;
  }

 private:
  // Once the filter's last reference is gone every reference on its pins, property sets and kernel
  // object must be back too: a test sees the complaint on the probe's error output. Fakes still
  // referenced are left alive, since whoever holds them may still call them.
  ~FakeTuner() {
    if (fakes_ && !fakes_->refsAtStart()) {
      std::fprintf(stderr, "fake tuner \"%s\": references on its objects were not given back\n", words_.c_str());
      std::fflush(stderr);
      static_cast<void>(fakes_.release());
      return;
    }
    fakes_.reset();
    g_alive.fetch_sub(1);
  }

  std::atomic<ULONG> refs_{1};
  std::string words_;
  std::unique_ptr<Fakes> fakes_;
};

}  // namespace

HRESULT CreateFakeTuner(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  auto* tuner = new (std::nothrow) FakeTuner();
  if (tuner == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = tuner->QueryInterface(iid, object);
  tuner->Release();
  return result;
}

long FakeTunersAlive() { return g_alive.load(); }

}  // namespace registered
