#!/usr/bin/env python3
"""Independent reference for the password-verifier claim (standard library only).

Reads one JSON object on stdin: a, salt, B (hex), pool, user, password, secretBlock (base64),
timestamp. Writes A (hex), k, u, x, S (hex), key (hex) and signature (base64) as JSON.
"""
import base64
import hashlib
import hmac
import json
import sys

# RFC 3526, 3072-bit MODP group.
N = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74"
    "020BBEA63B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F1437"
    "4FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF05"
    "98DA48361C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB"
    "9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF695581718"
    "3995497CEA956AE515D2261898FA051015728E5A8AAAC42DAD33170D04507A33"
    "A85521ABDF1CBA64ECFB850458DBEF0A8AEA71575D060C7DB3970F85A6E1E4C7"
    "ABF5AE8CDB0933D71E8C94E04A25619DCEE3D2261AD2EE6BF12FFA06D98A0864"
    "D87602733EC86A64521F2B18177B200CBBE117577A615D6C770988C0BAD946E2"
    "08E24FA074E5AB3143DB5BFCE0FD108E4B82D120A93AD2CAFFFFFFFFFFFFFFFF",
    16,
)
G = 2


def padded(n):
    """Big-endian bytes; a leading zero byte when the top bit is set."""
    raw = n.to_bytes(max(1, (n.bit_length() + 7) // 8), "big")
    return b"\x00" + raw if raw[0] & 0x80 else raw


def h(data):
    return hashlib.sha256(data).digest()


def main():
    p = json.load(sys.stdin)
    a = int(p["a"], 16)
    salt = int(p["salt"], 16)
    big_b = int(p["B"], 16)
    k = int.from_bytes(h(padded(N) + padded(G)), "big")
    big_a = pow(G, a, N)
    u = int.from_bytes(h(padded(big_a) + padded(big_b)), "big")
    inner = h((p["pool"] + p["user"] + ":" + p["password"]).encode())
    x = int.from_bytes(h(padded(salt) + inner), "big")
    s = pow((big_b - k * pow(G, x, N)) % N, a + u * x, N)
    # HKDF-SHA256 (RFC 5869) written out: extract, then one block of expand.
    prk = hmac.new(padded(u), padded(s), hashlib.sha256).digest()
    key = hmac.new(prk, b"Caldera Derived Key\x01", hashlib.sha256).digest()[:16]
    message = (p["pool"] + p["user"]).encode() + base64.b64decode(p["secretBlock"]) + p["timestamp"].encode()
    signature = base64.b64encode(hmac.new(key, message, hashlib.sha256).digest()).decode()
    json.dump(
        {"A": format(big_a, "x"), "k": format(k, "x"), "u": format(u, "x"), "x": format(x, "x"),
         "S": format(s, "x"), "key": key.hex(), "signature": signature},
        sys.stdout,
    )


if __name__ == "__main__":
    main()
