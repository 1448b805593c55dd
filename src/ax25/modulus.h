// Sequence numbers of a link: modulo 8 (SABM, AX.25 2.0) or 128 (SABME).
// All arithmetic on N(S), N(R), V(S), V(R) and V(A) goes through here.
#pragma once

namespace harbor {

class Modulus {
public:
    constexpr explicit Modulus(int n = 8) : n_(n == 128 ? 128 : 8) {}
    constexpr int size() const { return n_; }
    constexpr bool extended() const { return n_ == 128; }
    // The widest window the numbers allow.
    constexpr int maxWindow() const { return n_ - 1; }
    constexpr int wrap(int v) const { return ((v % n_) + n_) % n_; }
    constexpr int next(int v) const { return wrap(v + 1); }
    constexpr int prev(int v) const { return wrap(v - 1); }
    constexpr int add(int v, int k) const { return wrap(v + k); }
    // How many steps `to` lies past `from`.
    constexpr int distance(int from, int to) const { return wrap(to - from); }

private:
    int n_;
};

inline constexpr Modulus kModulo8{8};
inline constexpr Modulus kModulo128{128};

}  // namespace harbor
