// Plan-building helpers shared by every class's initialisation; included inside the class's
// namespace. Everything here has internal linkage so that each class keeps its own compiled copy.

namespace
{
constexpr int sineSourceOrderOfTable = 10;

std::uint8_t* alignUp64 (std::uint8_t* position) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t> (position);
    return position + ((64 - (address & 63)) & 63);
}

std::uint8_t* alignUp64 (void* position) noexcept { return alignUp64 (static_cast<std::uint8_t*> (position)); }

int largerOf (int a, int b) noexcept { return a > b ? a : b; }

/** cos and sin of 2 pi k / length, read from a quarter-wave sine source of order sineOrder. */
struct CosSin
{
    float c;
    float s;
};

CosSin sineSourceAt (const float* values, int sineOrder, long long k, long long length) noexcept
{
    const long long full = 1ll << sineOrder;
    const long long quarter = full / 4;
    long long t = (k % length) * (full / length);
    if (t < 0)
        t += full;

    if (t <= quarter)
        return { values[quarter - t], values[t] };
    if (t <= 2 * quarter)
    {
        const long long r = t - quarter;
        return { -values[r], values[quarter - r] };
    }
    if (t <= 3 * quarter)
    {
        const long long r = t - 2 * quarter;
        return { -values[quarter - r], -values[r] };
    }
    const long long r = t - 3 * quarter;
    return { values[r], -values[quarter - r] };
}

/** Stores W_length^k = (cos, -sin) as two floats (the class-0 tables' record). */
[[maybe_unused]] float* storeTwiddle (float* out, const float* values, int sineOrder, long long k, long long length) noexcept
{
    const auto w = sineSourceAt (values, sineOrder, k, length);
    out[0] = w.c;
    out[1] = -w.s;
    return out + 2;
}

} // namespace

VectorStatus realFftClearSpec (void* header, std::int32_t length) noexcept
{
    if (header == nullptr)
        return nullPointer;
    if (length < 1)
        return badLength;
    vectorZeroKernel (header, length);
    return ok;
}

std::uint8_t* realFftBuildSineTable (int order, std::uint8_t* buffer) noexcept
{
    const int n = 1 << order;
    const double step = 2.0 * 3.14159265358979323846 / static_cast<double> (n);
    auto* values = reinterpret_cast<float*> (buffer);
    for (int j = 0; j <= n / 8; ++j)
        values[j] = static_cast<float> (::sin (step * j));
    for (int k = n / 8 + 1; k <= n / 4; ++k)
        values[k] = static_cast<float> (::cos (step * (n / 4 - k)));
    return alignUp64 (values + n / 4 + 1);
}
