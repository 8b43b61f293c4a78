#pragma once
// Where the parser's log lines go. The Message Driver sets the sink (its log source); without a
// sink nothing is logged. The levels are those of the shared log.

inline constexpr int kLogVerbose = 1;
inline constexpr int kLogEvent = 2;
inline constexpr int kLogWarning = 3;
inline constexpr int kLogError = 4;

using ParserLogSink = void (*)(int level, const char* text);

// Process-wide; set it before parsing starts (null switches logging off).
void SetParserLogSink(ParserLogSink sink);
void ParserLog(int level, const char* text);
