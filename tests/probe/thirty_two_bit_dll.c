/* A DLL for 32-bit x86, as a user may pick up by mistake: built by the i686 compiler, it exports
   nothing; a 64-bit program's loader refuses it before looking for an export. */
int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
  (void)module;
  (void)reason;
  (void)reserved;
  return 1;
}
