#!/usr/bin/env bash
# k3sign from the command line: a new key pair, a signature that checks out for its file and
# version only, files it refuses to overwrite, and a signature OpenSSL's own tool accepts.
#   k3sign_cli_test.sh K3SIGN
set -euo pipefail
k3sign=${1:?usage: k3sign_cli_test.sh K3SIGN}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
# expect CODE TEXT COMMAND...: the command exits with CODE and says TEXT (on either stream).
expect() {
  local code=$1 text=$2 status=0
  shift 2
  "$@" >out 2>&1 || status=$?
  [[ $status -eq $code ]] || fail "$* exited with $status, expected $code: $(cat out)"
  grep -qF -- "$text" out || fail "$* did not say \"$text\": $(cat out)"
}

expect 0 'private key: publisher.pem' "$k3sign" keygen publisher.pem publisher.pub
[[ $(stat -c %a publisher.pem) == 600 ]] || fail "the private key file is readable by others"
grep -q 'BEGIN PUBLIC KEY' publisher.pub || fail "no PEM public key"
expect 2 'exists; it is not overwritten' "$k3sign" keygen publisher.pem other.pub
[[ ! -e other.pub ]] || fail "keygen wrote a public key beside a private key it refused"
expect 0 'private key: stranger.pem' "$k3sign" keygen stranger.pem stranger.pub

printf 'MZ a program' >'k3 1.5.exe'
expect 0 'version 1.5, 12 bytes' "$k3sign" sign --key publisher.pem --version 1.5 'k3 1.5.exe'
head -1 'k3 1.5.exe.sig' | grep -qx 'k3-release-signature 1' || fail "not a signature file"
expect 0 'good signature' "$k3sign" verify --key publisher.pub --version 1.5 'k3 1.5.exe'
expect 1 'does not hold' "$k3sign" verify --key publisher.pub --version 1.6 'k3 1.5.exe'
expect 1 'does not hold' "$k3sign" verify --key stranger.pub --version 1.5 'k3 1.5.exe'
cp 'k3 1.5.exe.sig' saved.sig
printf 'MZ a prograM' >'k3 1.5.exe'
expect 1 'does not hold' "$k3sign" verify --key publisher.pub --version 1.5 'k3 1.5.exe'

# The signed statement is the signature file's first four lines; OpenSSL checks the same
# signature in its DER form.
head -4 saved.sig >statement
sig=$(sed -n 's/^ecdsa-p256 //p' saved.sig)
r=${sig:0:64} s=${sig:64:64}
der_int() { # a 32-byte number as a DER INTEGER, without leading zero bytes, with a sign byte if needed
  local hex=$1
  while [[ ${hex:0:2} == 00 && ${#hex} -gt 2 ]]; do hex=${hex:2}; done
  [[ $((16#${hex:0:1})) -lt 8 ]] || hex=00$hex
  printf '02%02x%s' $((${#hex} / 2)) "$hex"
}
body=$(der_int "$r")$(der_int "$s")
perl -e 'print pack("H*", $ARGV[0])' "$(printf '30%02x%s' $((${#body} / 2)) "$body")" >signature.der
openssl dgst -sha256 -verify publisher.pub -signature signature.der statement >out 2>&1 || fail "OpenSSL refuses the signature: $(cat out)"

printf 'MZ a program' >original.exe
expect 2 'holds no ECDSA P-256 private key' "$k3sign" sign --key publisher.pub --version 1.5 original.exe
expect 2 '--version must be' "$k3sign" sign --key publisher.pem --version '1 5' original.exe
expect 2 '--key is missing' "$k3sign" sign --version 1.5 original.exe
expect 2 'cannot read missing.exe' "$k3sign" sign --key publisher.pem --version 1.5 missing.exe
: >empty.exe
expect 2 'empty.exe is empty' "$k3sign" sign --key publisher.pem --version 1.5 empty.exe
expect 2 'usage: k3sign' "$k3sign" frobnicate
echo PASS
