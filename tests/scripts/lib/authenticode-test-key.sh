# SPDX-FileCopyrightText: The enrolment-reader authors
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# A throwaway Authenticode key and time-stamping authority for the tests of signing, and the
# checks a recipient makes with their roots (source it; it defines functions only).

# The password of every throwaway key: blanks, quotes and a dollar sign, so that a password that
# is split or expanded on its way shows, and words that appear nowhere else, so that a password
# that leaks into a command line can be found.
# shellcheck disable=SC2016 # the dollar sign belongs to the password
AUTHENTICODE_TEST_PASSWORD='throwaway "enrolment" $pass'"'"'word 7'

# Makes, in the existing folder DIR, a throwaway certificate authority and a code-signing
# certificate it issued (extendedKeyUsage PURPOSE, by default codeSigning; valid for ten years
# from now), and:
#   DIR/ca.pem      the authority's certificate, the root to verify signatures with
#   DIR/key.p12     the PKCS#12: the code-signing certificate, its key and the authority's
#                   certificate, encrypted with AUTHENTICODE_TEST_PASSWORD
#   DIR/password    that password, on the first line
# ALGORITHM is the key's: rsa (the default; RSA 2048) or ec (ECDSA P-256). Prints nothing unless
# openssl fails.
make_authenticode_test_key() {  # dir [algorithm [purpose]]
  local dir=$1 algorithm=${2:-rsa} purpose=${3:-codeSigning} new_key
  case "$algorithm" in
    rsa) new_key=rsa:2048 ;;
    ec) new_key=ec:"$dir/ec-parameters.pem"
        authenticode_test_openssl "$dir" genpkey -genparam -algorithm EC -pkeyopt ec_paramgen_curve:P-256 \
          -out "$dir/ec-parameters.pem" || return 1 ;;
    *) echo "make_authenticode_test_key: unknown algorithm $algorithm" >&2; return 2 ;;
  esac
  printf '%s\n' "$AUTHENTICODE_TEST_PASSWORD" >"$dir/password"
  printf '%s\n' basicConstraints=critical,CA:false keyUsage=critical,digitalSignature \
    extendedKeyUsage="$purpose" >"$dir/signer.ext"
  authenticode_test_chain "$dir" ca "enrolment-reader throwaway test CA" \
      signer "enrolment-reader throwaway test signer" "$new_key" \
    && authenticode_test_openssl "$dir" pkcs12 -export -name "enrolment-reader throwaway test signer" \
      -inkey "$dir/signer.key" -in "$dir/signer.pem" -certfile "$dir/ca.pem" \
      -passout file:"$dir/password" -out "$dir/key.p12"
}

# Makes, in the existing folder DIR, a throwaway time-stamping authority: a root and a
# time-stamping certificate it issued (extendedKeyUsage critical,timeStamping, valid for ten years
# from now, so from before any time stamp made with it), and:
#   DIR/tsa-ca.pem  the root, to verify time stamps with
#   DIR/tsa.pem     the time-stamping key, its certificate and the root's: the file that
#                   ENROLMENT_READER_AUTHENTICODE_TEST_TSA names
# With WITHOUT_ROOT, DIR/tsa.pem leaves the root's certificate out.
make_authenticode_test_tsa() {  # dir [without_root]
  local dir=$1
  printf '%s\n' basicConstraints=critical,CA:false keyUsage=critical,digitalSignature \
    extendedKeyUsage=critical,timeStamping >"$dir/tsa-signer.ext"
  authenticode_test_chain "$dir" tsa-ca "enrolment-reader throwaway time-stamping root" \
      tsa-signer "enrolment-reader throwaway time-stamping authority" rsa:2048 \
    && cat "$dir/tsa-signer.key" "$dir/tsa-signer.pem" >"$dir/tsa.pem" \
    && if [ "${2:-}" != without_root ]; then cat "$dir/tsa-ca.pem" >>"$dir/tsa.pem"; fi
}

# Makes, in DIR, a self-signed authority ROOT (DIR/ROOT.pem, its key DIR/ROOT.key) and a
# certificate it issued (DIR/LEAF.pem) for a new key DIR/LEAF.key of the kind NEW_KEY (openssl
# req's -newkey), with the extensions of DIR/LEAF.ext, both valid for ten years from now.
authenticode_test_chain() {  # dir root root_name leaf leaf_name new_key
  local dir=$1 root=$2 leaf=$4
  authenticode_test_openssl "$dir" req -x509 -newkey rsa:2048 -nodes -days 3650 \
      -subj "/CN=$3" -keyout "$dir/$root.key" -out "$dir/$root.pem" \
      -addext basicConstraints=critical,CA:true -addext keyUsage=critical,keyCertSign,cRLSign \
    && authenticode_test_openssl "$dir" req -newkey "$6" -nodes \
      -subj "/CN=$5" -keyout "$dir/$leaf.key" -out "$dir/$leaf.csr" \
    && authenticode_test_openssl "$dir" x509 -req -in "$dir/$leaf.csr" -CA "$dir/$root.pem" \
      -CAkey "$dir/$root.key" -set_serial 2 -days 3650 -extfile "$dir/$leaf.ext" -out "$dir/$leaf.pem"
}

# Runs openssl with ARGUMENTS; its chatter is shown only when it fails.
authenticode_test_openssl() {  # dir argument...
  local log=$1/openssl.log
  shift
  openssl "$@" >"$log" 2>&1 || { echo "openssl $1 failed:" >&2; cat "$log" >&2; return 1; }
}

# Passes when FILE's signature verifies against the authority CA (a PEM file).
authenticode_verifies() {  # file ca
  osslsigncode verify -ignore-crl -CAfile "$2" -in "$1"
}

# Passes when FILE's signature verifies against the authority CA and its time stamp against the
# time-stamping root TSA_CA. osslsigncode's verify exits 0 even when the time stamp fails: the
# verdict on the time stamp is a line of its output.
authenticode_stamp_verifies() {  # file ca tsa_ca
  local output status=0
  output=$(osslsigncode verify -ignore-crl -CAfile "$2" -TSA-CAfile "$3" -in "$1" 2>&1) || status=$?
  printf '%s\n' "$output"
  [ "$status" -eq 0 ] && grep -qx 'Timestamp Server Signature verification: ok' <<<"$output"
}

# The recipient's check of a published file: the signature taken from SIGNED and attached to
# UNSIGNED, the file built from the same commit without a key, written to OUT (which then must be
# SIGNED byte for byte). attach-signature checks the signature against the authority CA.
authenticode_reattach() {  # signed unsigned out ca
  osslsigncode extract-signature -in "$1" -out "$3.p7" \
    && osslsigncode attach-signature -sigin "$3.p7" -CAfile "$4" -in "$2" -out "$3"
}
