/*
 * Holds the shared colours as inline constants, so every source file that includes them refers to
 * the same objects. Drawing code takes a base colour and derives lighter, darker or translucent
 * variants where it needs them, through Shade and WithAlpha. Changing a value here therefore
 * recolours each sprite that uses it, including those derived tones.
 */
#pragma once

#include "tools/artgen/Canvas.h"

// The one palette every sprite is drawn from: warm, saturated hues with a dark plum ink
// for outlines, so every picture reads against the pale floor at phone size.
namespace artgen::pal {

inline const Color kInk = Color::Hex(0x2b2140);
// The same hue as kInk at 28 percent alpha. The hex value is repeated, so a new ink colour has to
// be entered in both lines.
inline const Color kShadow = Color::Hex(0x2b2140, 0.28f);
inline const Color kWhite = Color::Hex(0xffffff);
inline const Color kCream = Color::Hex(0xfff4e0);
inline const Color kSkinLight = Color::Hex(0xffd6ae);
inline const Color kSkinMid = Color::Hex(0xe9a878);
inline const Color kSkinDark = Color::Hex(0xa8694a);
inline const Color kRed = Color::Hex(0xf2545b);
// The Dark and Light partners are separate values and are not computed from their base colour, so
// a change to kRed leaves this one as it is.
inline const Color kRedDark = Color::Hex(0xb83246);
inline const Color kOrange = Color::Hex(0xff9f43);
inline const Color kYellow = Color::Hex(0xffd23f);
inline const Color kGold = Color::Hex(0xf7b733);
inline const Color kGoldDark = Color::Hex(0xc98a12);
inline const Color kGreen = Color::Hex(0x5bd16a);
inline const Color kGreenDark = Color::Hex(0x2e9e55);
inline const Color kLime = Color::Hex(0xb8e35a);
inline const Color kTeal = Color::Hex(0x2ec4b6);
inline const Color kCyan = Color::Hex(0x6fe0ff);
inline const Color kBlue = Color::Hex(0x3e8ede);
inline const Color kBlueDark = Color::Hex(0x2a5db0);
inline const Color kNavy = Color::Hex(0x3a4470);
inline const Color kPurple = Color::Hex(0x9b5de5);
inline const Color kPurpleDark = Color::Hex(0x63379f);
inline const Color kPink = Color::Hex(0xff7eb6);
inline const Color kPinkLight = Color::Hex(0xffc2dc);
inline const Color kBrown = Color::Hex(0x8d5a3b);
inline const Color kBrownDark = Color::Hex(0x5a3624);
inline const Color kTan = Color::Hex(0xd9a066);
inline const Color kStraw = Color::Hex(0xe8c872);
inline const Color kGrey = Color::Hex(0xa9b3c6);
inline const Color kGreyDark = Color::Hex(0x68718a);
inline const Color kSteel = Color::Hex(0xd2dbe8);
inline const Color kCharcoal = Color::Hex(0x3b3650);
inline const Color kFloorLight = Color::Hex(0xefe6d6);
inline const Color kFloorMid = Color::Hex(0xe0d3bd);
inline const Color kFloorDark = Color::Hex(0xcdbda3);
inline const Color kWall = Color::Hex(0x58577a);
inline const Color kWallTop = Color::Hex(0x8584ad);

}  // namespace artgen::pal
