#include "crypto/Des.h"
// Placeholder until the cipher lands.
void des_key_schedule(const std::uint8_t *, std::uint32_t *) {}
int des_setkey(_des_ctx *, const std::uint8_t *) { return 0; }
int des_ecb_crypt(const _des_ctx *, const std::uint8_t *, std::uint8_t *, int) { return 0; }
void mydes(const std::uint8_t *, std::uint8_t *, std::int32_t, std::int32_t, const DesKey &) {}
void emem(const std::uint8_t *s, std::uint8_t *d, std::int32_t n, const DesKey &k) { mydes(s, d, n, 0, k); }
void dmem(const std::uint8_t *s, std::uint8_t *d, std::int32_t n, const DesKey &k) { mydes(s, d, n, 1, k); }
