// The plug-in interface as the host application declares it, compiled here for the Microsoft C++ ABI:
// an ordinary class with eighteen virtual functions, the last its virtual destructor, and the packed
// information record right after the table pointer. The parameter lists of the operations the
// plug-in does not offer are the host's business; they are declared here without any.
#pragma once

#pragma pack(push, 1)
struct BdaExtInfo {
  int value0;
  int value4;
  unsigned char flags[8];
  int value16;
  int value20;
  int value24;
  unsigned char tail[5];
};
#pragma pack(pop)
static_assert(sizeof(BdaExtInfo) == 33, "the record is 33 bytes, packed");

struct DiSEqCCommand {
  unsigned char hostOwned0[4];
  unsigned char message[12];
  int length;
  unsigned char hostOwned20[44];
  int count;
  int pauseMs;
};
static_assert(sizeof(DiSEqCCommand) == 72, "the DiSEqC record is 72 bytes");

class IBdaExtCallback {
 public:
  virtual void OnCommand(const char* name) = 0;
};

class IBdaExtInterface {
 public:
  virtual bool GetInfo(BdaExtInfo* info) = 0;
  virtual void Operation2() = 0;
  virtual void Operation3() = 0;
  virtual void Operation4() = 0;
  virtual bool Operation5() = 0;
  virtual bool SendDiSEqC(DiSEqCCommand* command) = 0;
  virtual bool Operation7() = 0;
  virtual bool Operation8() = 0;
  virtual bool Operation9() = 0;
  virtual bool Operation10() = 0;
  virtual bool Operation11() = 0;
  virtual bool Operation12() = 0;
  virtual void Operation13() = 0;
  virtual bool Operation14() = 0;
  virtual bool Operation15() = 0;
  virtual bool Operation16() = 0;
  virtual bool Operation17() = 0;
  virtual ~IBdaExtInterface() {}

  BdaExtInfo m_info;
};

using CreateInstanceFn = IBdaExtInterface* (*)(IBdaExtCallback* callback, void* reserved, void* filter);
using DestroyInstanceFn = void (*)(IBdaExtInterface* instance);
using GetOfflineInfoFn = bool (*)(void* reserved, BdaExtInfo* info);
