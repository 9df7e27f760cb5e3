#!/usr/bin/env bash
# Runs the vector-library tests under qemu-user as older processors, each running only the
# processor classes that the emulated processor's own cpuid allows, and checks statically that
# no instruction of a higher class sits in the code of a lower one.
#
#   tools/ci/qemu-vector-tests.sh [build-dir]        (default: build/vector)
#   TMV_QEMU_FILTER overrides the gtest filter of every model (default: the primitives' suites
#   without their Large/Huge cases on every model; on the model without SSE3 and on one model per
#   class of 2 to 6 also the FFT and cross-correlation suites, with the FFT orders capped at 14,
#   the largest the signal path uses, so that the emulated runs stay within a few minutes).
#
# qemu-user's TCG decodes AVX and FMA whatever the -cpu model advertises (SSE3 it does refuse
# without pni), so an instruction that leaked into a lower class need not fault under emulation: the static
# check of the linked binary below is what proves their absence; the emulated runs prove that
# detection gates the classes on each model and that every class it allows computes correctly.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/vector}"
binary="$build/tests/tamvira_vector_tests"
primitives="ProcessorFeatures.*:Dispatch.*:AlignedAllocation.*:FillCopy.*:Arithmetic.*:Scaling.*:Ramp.*:HammingWindow.*:Mean.*:SpectrumProduct.*:SquareRoot.*:Extremes.*"
transforms="RealFft*:ComplexFft*:SplitComplexFft*:DecimatedComplexFft*:BitReverse*:FftColumns*:CrossCorrelation*"
# The detection-sized correlation runs transforms of order 18 to 20, beyond the emulated cap.
excluded="*Large*:*Huge*:CrossCorrelation.DetectionSizedCallMatchesReference"
primitiveFilter="${TMV_QEMU_FILTER:-$primitives:-$excluded}"
transformFilter="${TMV_QEMU_FILTER:-$primitives:$transforms:-$excluded}"
fftOrderCap=14

if [[ ! -x "$binary" ]]; then
    echo "missing $binary: build the target tamvira_vector_tests first" >&2
    exit 2
fi
command -v qemu-x86_64 >/dev/null || { echo "qemu-x86_64 (Debian's qemu-user) is not installed" >&2; exit 2; }

echo "== static check: instruction sets per processor class in $binary"
objdump -d -C --no-show-raw-insn "$binary" | python3 -c '
import re, sys

# Mnemonics that first appear at each level; a class may use only the levels at or below its own.
sse3 = r"(lddqu|haddp[sd]|hsubp[sd]|addsubp[sd]|movddup|movs[hl]dup|fisttp|monitor|mwait)"
ssse3 = r"(pshufb|palignr|phadd[swd]+|phsub[swd]+|pabs[bwd]|pmaddubsw|pmulhrsw|psign[bwd])"
sse41 = r"(blendv?p[sd]|pblend(vb|w)|ptest|round[ps][sd]|insertps|extractps|pinsr[bdq]|pextr[bdq]|pmov[sz]x|dpp[sd]|mpsadbw|packusdw|pcmpeqq|pmuldq|pmulld|pm(ax|in)(s[bd]|u[wd])|phminposuw|movntdqa)"
avx = r"(v[a-z0-9]+)"
fma = r"(vf(n?m(add|sub)(sub|add)?[0-9]+[ps][sd]))"
avx2_int = r"(vpbroadcast|vpermd|vpermq|vperm2i128|vinserti128|vextracti128|vp?gather|vpmaskmov|vps[lr][la]v|vpblendd)"
bmi = r"(andn|bextr|blsi|blsmsk|blsr|tzcnt|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)"
movbe = r"(movbe)"

def forbidden(cls):
    rules = []
    if cls < 1: rules.append(sse3)
    if cls < 2: rules.append(ssse3)
    if cls < 4: rules.append(sse41)
    if cls < 5: rules.append(avx)
    if cls < 6: rules += [fma, avx2_int, bmi]
    if cls != 3: rules.append(movbe)
    return re.compile(r"^\s*[0-9a-f]+:\s+(" + "|".join(rules) + r")\b")

ymm_integer = re.compile(r"^\s*[0-9a-f]+:\s+vp[a-z0-9]+\s.*%ymm")
allowed_avx1_vp = re.compile(r"vperm2f128|vpermilp[sd]")
fused = re.compile(r"^\s*[0-9a-f]+:\s+" + fma)
# Class-6 code that rounds a multiply-add once on purpose: the accumulating products, the square
# root refinement, the column radix passes of the blocked FFT (whose twiddle products fuse), the
# cross-correlation lag kernels and conjugate product, and the passes (interleaved and planar), 64-point
# kernels and forward split step, whose products are meant to fuse; of the small
# kernels, the real and complex graphs of 16 and 32 points and the real inverses, whose a + 2b
# is one multiply-add by 2.
fusing = ("AddProductConstant", "Accumulate", "Sqrt", "::columnRadix4Last<", "::columnRadix4Full<", "::columnRadix8<",
          "LeadingLags", "TrailingLags", "FullLags", "::fullLags<", "::shrinkingLags<", "spectrumConjugateMultiply",
          "::WholeFft<", "::PlanarFft<", "::complexFftPlanar", "::Dft64<", "::realFftForwardPostprocess",
          "::SmallRealGraph<", "::SmallDft<", "::smallRealForward<", "::smallRealInverse<", "::realFftSmallInverse") + tuple(
          "::%sFftSmall%s%d(" % (kind, variant, order) for kind in ("real", "complex") for order in (4, 5)
          for variant in ("Forward", "Inverse", "ForwardScaled", "InverseScaled"))
rules = {c: forbidden(c) for c in range(7)}
header = re.compile(r"^[0-9a-f]+ <(.*)>:$")
streaming = re.compile(r"^\s*[0-9a-f]+:\s+v?movnt")
fence = re.compile(r"^\s*[0-9a-f]+:\s+sfence")
streamed, fenced = set(), set()
current, cls, bad, functions = None, None, [], [0] * 7
for line in sys.stdin:
    m = header.match(line)
    if m:
        current = m.group(1)
        # A search, not a match: the demangled name of a template instance starts with its return type.
        k = re.search(r"tmv::vector::class([0-6])::", current)
        cls = int(k.group(1)) if k else None
        if cls is not None: functions[cls] += 1
        continue
    if cls is None: continue
    if rules[cls].match(line) or (cls == 5 and ymm_integer.match(line) and not allowed_avx1_vp.search(line)):
        bad.append("class %d: %s: %s" % (cls, current, line.strip()))
    if streaming.match(line): streamed.add(current)
    if fence.match(line): fenced.add(current)
    if cls == 6 and fused.match(line) and not any(k in current for k in fusing):
        bad.append("class 6 fuses outside the accumulations, the square root, the column passes, the lag kernels and the conjugate product: %s: %s" % (current, line.strip()))
for f in sorted(streamed - fenced):
    bad.append("non-temporal stores without a store fence: %s" % f)
print("   functions per class:", functions, "; functions with non-temporal stores, all fenced:", len(streamed))
if min(functions) == 0:
    print("   a class has no code in the binary"); sys.exit(1)
for b in bad[:40]: print("   " + b)
sys.exit(1 if bad else 0)
'
echo "   ok"

echo "== class units define no code the linker could share between classes (no weak symbols)"
weak=0
# Every room of the vector floor, at any depth (fft has rooms of its own).
mapfile -t objects < <(find "$build/src/CMakeFiles/tamvira_vector.dir/vector" -name '*Class[0-6]*.o' 2>/dev/null | sort)
if [[ ${#objects[@]} -eq 0 ]]; then
    echo "   no class units found under $build/src/CMakeFiles/tamvira_vector.dir" >&2
    exit 1
fi
echo "   ${#objects[@]} class units"
for object in "${objects[@]}"; do
    if nm -C "$object" | grep -E ' [WVu] ' | grep -v -E ' U | DW\.ref\.'; then
        echo "   weak symbols in $object" >&2
        weak=1
    fi
done
[[ $weak == 0 ]] || exit 1
echo "   ok"

# model, the classes its detection must refuse (the test loop reports them as skipped), and
# whether it also runs the transform suites (the model without SSE3 and one model per top class 2 to 6)
models=(
    "qemu64,-pni|1 2 3 4 5 6|transforms"
    "Opteron_G3|2 3 4 5 6|"
    "Conroe|3 4 5 6|transforms"
    "Conroe,+movbe|4 5 6|transforms"
    "Penryn|3 5 6|"
    "Nehalem|3 5 6|transforms"
    "SandyBridge|3 6|transforms"
    "Haswell||transforms"
)

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
pids=()
for i in "${!models[@]}"; do
    model="${models[$i]%%|*}"
    filter="$primitiveFilter"
    [[ "${models[$i]##*|}" == transforms ]] && filter="$transformFilter"
    TMV_FFT_MAX_ORDER=$fftOrderCap qemu-x86_64 -cpu "$model" "$binary" --gtest_filter="$filter" >"$logs/$i.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!models[@]}"; do
    model="${models[$i]%%|*}"
    expected="${models[$i]#*|}"
    expected="${expected%|*}"
    if wait "${pids[$i]}"; then result=passed; else result=FAILED; status=1; fi
    skipped="$(grep -m1 -o 'not supported here:.*' "$logs/$i.log" | sed 's/not supported here: *//' || true)"
    if [[ "$skipped" != "$expected" ]]; then
        echo "== $model: classes refused '$skipped', expected '$expected'"
        status=1
    fi
    echo "== $model: tests $result; classes refused by its detection: ${skipped:-none}"
    if [[ $result == FAILED ]]; then
        grep -E '^\[  FAILED|Failure|error|signal' "$logs/$i.log" | head -20
    fi
done
exit $status
