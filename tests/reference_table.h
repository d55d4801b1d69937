// Rows of the mpmath reference tables in tests/reference (see the script
// there): tab-separated, one header line starting with '#'.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct Quantile_Row {
    std::string p_text;  // p as typed
    int df = 0;
    std::string text;  // the exact quantile rounded to 9 digits
    std::string alt;   // the other neighbour when the value is near a tie, else "-"
    long double value = 0;
};

struct Cdf_Row {
    int df = 0;
    std::string x_text;
    long double F = 0, Q = 0;
};

// A test name made of a row's fields: letters and digits kept, the rest "_".
inline std::string Test_Name(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

inline std::vector<std::vector<std::string>> Read_Tsv(const std::string& name)
{
    std::ifstream in(std::string(CHISQUARE_REFERENCE_DIR) + "/" + name);
    if (!in)
        throw std::runtime_error("cannot open reference table " + name);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream ls(line);
        for (std::string f; std::getline(ls, f, '\t');)
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

inline std::vector<Quantile_Row> Load_Quantiles(const std::string& name = "quantiles.tsv")
{
    std::vector<Quantile_Row> out;
    for (const auto& f : Read_Tsv(name))
        out.push_back({f.at(0), std::stoi(f.at(1)), f.at(2), f.at(3),
                       std::strtold(f.at(4).c_str(), nullptr)});
    return out;
}

inline std::vector<Cdf_Row> Load_Cdf(const std::string& name = "cdf.tsv")
{
    std::vector<Cdf_Row> out;
    for (const auto& f : Read_Tsv(name))
        out.push_back({std::stoi(f.at(0)), f.at(1), std::strtold(f.at(2).c_str(), nullptr),
                       std::strtold(f.at(3).c_str(), nullptr)});
    return out;
}
