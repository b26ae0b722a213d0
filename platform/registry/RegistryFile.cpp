/*
 * Converts the registry's contents to and from their line-based text form. ParseRegistryFile walks
 * the text line by line: it checks the header, puts each K line into the key map and each V line
 * into the values of the latest key, then adds any missing parent keys. FormatRegistryFile writes
 * the maps back in their sorted order. Escape and Unescape keep tabs, line breaks and other
 * control bytes out of the fields, and RegistryNameLess gives both maps their case-blind order,
 * with subkeys right after their parent.
 */
#include "platform/registry/RegistryFile.h"

#include <algorithm>
#include <cstdio>

#include "kernel/AsciiCase.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "VELLORA-REGISTRY 1";


// Every byte below 0x20, 0x7F and '%' becomes '%' and two upper-case hex digits, so a tab or
// newline never appears inside a field: a tab becomes "%09" and '%' itself "%25". All other bytes,
// including those above 0x7F, pass unchanged.
void Escape(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '%') {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        } else {
            out.push_back(c);
        }
    }
}

// Reverses Escape. A '%' needs two hex digits after it, so "ab%4" or "%zz" gives nullopt instead
// of a partial text.
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = kernel::HexDigitValue(text[i + 1]);
        int lo = kernel::HexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

// Always gives at least one field: "V\tname\t1\tx" gives four, "K\tpath" two, and a line without a
// tab gives one, which ParseRegistryFile rejects as unknown.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string LineError(size_t line, const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "line %zu: %s", line, what);
    return buf;
}

}  // namespace

bool RegistryNameLess::operator()(const std::string& a, const std::string& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Letters compare upper-cased, so "Software" and "SOFTWARE" are equal and name the same
        // map entry, and a name that is a prefix of the other sorts first. With the separator
        // rule, "A\B" sorts before "A B" even though a space is below a backslash in ASCII.
        char x = kernel::AsciiUpper(a[i]), y = kernel::AsciiUpper(b[i]);
        // The separator sorts before every other character, so that a key's
        // subkeys follow it directly.
        if (x == '\\' && y != '\\') return true;
        if (y == '\\' && x != '\\') return false;
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

// An empty path gives no names rather than nullopt. "a\b\" gives a and b, while "\a" and "a\\b"
// give nullopt.
std::optional<std::vector<std::string>> SplitRegistryPath(std::string_view path) {
    std::vector<std::string> names;
    if (path.empty()) return names;
    if (path.back() == '\\') path.remove_suffix(1);
    size_t start = 0;
    while (true) {
        size_t slash = path.find('\\', start);
        std::string_view name = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (name.empty()) return std::nullopt;
        names.emplace_back(name);
        if (slash == std::string_view::npos) return names;
        start = slash + 1;
    }
}

RegistryParseResult ParseRegistryFile(std::string_view text) {
    RegistryParseResult result;
    RegistryContents contents;
    // Empty text is read as an empty registry, without an error.
    if (text.empty()) {
        result.contents = std::move(contents);
        return result;
    }
    size_t lineNo = 0;
    size_t pos = 0;
    RegistryKeyData* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line != kHeader) {
                result.error = LineError(lineNo, "not a registry file");
                return result;
            }
            continue;
        }
        if (line.empty()) continue;
        auto fields = SplitTabs(line);
        // A repeated K line for the same path, in any letter case, returns to the same entry, so
        // its values merge. Each V line belongs to the key of the nearest K line above it.
        if (fields[0] == "K" && fields.size() == 2) {
            auto path = Unescape(fields[1]);
            // SplitRegistryPath accepts one trailing backslash, so that case is refused separately
            // here. A stored path must be non-empty and contain no empty name.
            if (!path || !SplitRegistryPath(*path) || path->empty() || path->back() == '\\') {
                result.error = LineError(lineNo, "bad key path");
                return result;
            }
            current = &contents.keys[*path];
        } else if (fields[0] == "V" && fields.size() == 4) {
            if (!current) {
                result.error = LineError(lineNo, "value before any key");
                return result;
            }
            auto name = Unescape(fields[1]);
            auto data = Unescape(fields[3]);
            std::uint32_t type = 0;
            // At most nine decimal digits are allowed, so the largest type, 999999999, still fits
            // in 32 bits. The digits are accumulated left to right: "4" gives 4, the value of
            // REG_DWORD.
            if (fields[2].empty() || fields[2].size() > 9) {
                result.error = LineError(lineNo, "bad value type");
                return result;
            }
            for (char c : fields[2]) {
                if (c < '0' || c > '9') {
                    result.error = LineError(lineNo, "bad value type");
                    return result;
                }
                type = type * 10 + static_cast<std::uint32_t>(c - '0');
            }
            if (!name || !data) {
                result.error = LineError(lineNo, "bad escape");
                return result;
            }
            // A later V line with the same name, in any letter case, replaces the earlier value.
            current->values[*name] = RegistryValue{type, std::move(*data)};
        } else {
            result.error = LineError(lineNo, "unknown line");
            return result;
        }
    }
    if (lineNo == 0) {
        result.error = "empty";
        return result;
    }
    // Every key's parents exist, whatever the file left out.
    std::vector<std::string> parents;
    // For "HKEY_LOCAL_MACHINE\SOFTWARE\Classes" this collects "HKEY_LOCAL_MACHINE" and
    // "HKEY_LOCAL_MACHINE\SOFTWARE". They are inserted after the walk, so the map does not grow
    // while it is being iterated.
    for (const auto& [path, key] : contents.keys) {
        for (size_t slash = path.find('\\'); slash != std::string::npos; slash = path.find('\\', slash + 1))
            parents.push_back(path.substr(0, slash));
    }
    // try_emplace leaves a key that is already present, with its values, as it is, so duplicate
    // entries in the list do no harm.
    for (auto& parent : parents) contents.keys.try_emplace(std::move(parent));
    result.contents = std::move(contents);
    return result;
}

// Keys come out in RegistryNameLess order, each parent before its subkeys. A key without values
// still gets its K line, so parsing the output gives the same maps back.
std::string FormatRegistryFile(const RegistryContents& contents) {
    std::string out(kHeader);
    out.push_back('\n');
    for (const auto& [path, key] : contents.keys) {
        out += "K\t";
        Escape(out, path);
        out.push_back('\n');
        for (const auto& [name, value] : key.values) {
            out += "V\t";
            Escape(out, name);
            out.push_back('\t');
            out += std::to_string(value.type);
            out.push_back('\t');
            Escape(out, value.data);
            out.push_back('\n');
        }
    }
    return out;
}

}  // namespace platform
