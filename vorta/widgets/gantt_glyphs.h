#pragma once

// Code points of the icon font that the Gantt chart draws.
namespace vorta::ganttglyphs {

inline constexpr char16_t addLink = 0xE178;
inline constexpr char16_t linkOff = 0xE16F;
inline constexpr char16_t link = 0xE157;
inline constexpr char16_t openInNew = 0xE89E;
inline constexpr char16_t chevronRight = 0xE5CC;

}  // namespace vorta::ganttglyphs
