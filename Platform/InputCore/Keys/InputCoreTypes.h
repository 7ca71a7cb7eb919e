// FKey and EKeys: the keys a player can press or move. A key is a name ("W", "LeftMouseButton",
// "Gamepad_Left2D"); the keys known to the program are listed once in EKeys with what they are
// (keyboard key, mouse button or axis, gamepad button or stick, touch), whether they carry an axis
// value (one axis, or two for the paired 2D keys built from two one-axis keys), and their short and
// long display names.
//
// Keys read from content or saved settings by name must be known: the JSON form of a key is its name
// (or "None"/"" for no key), and an unknown name is an error. Name lookup ignores case.
//
// Leaves out: key registration at run time, platform-specific key names and icons, virtual keys and
// per-device key mappings. The key list is built on first use and read-only afterwards, so it may be
// read from any thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/String/Text.h"
#include "Object/UObject/Class.h"

#include <nlohmann/json_fwd.hpp>

struct FKeyDetails;

struct FKey
{
	KSTRUCT(FKey, KPROPERTY(KeyName), KSTRUCT_CODECS(&FKey::ExportTextItem, &FKey::ImportTextItem, &FKey::ToJson, &FKey::FromJson))

	FKey() = default;
	FKey(FName InName) : KeyName(InName) {}
	FKey(const TCHAR* InName) : KeyName(InName) {}

	// A key of the key list (the invalid key "None" is not).
	[[nodiscard]] bool IsValid() const;
	[[nodiscard]] FName GetFName() const { return KeyName; }
	[[nodiscard]] FString ToString() const { return KeyName.ToString(); }

	[[nodiscard]] bool IsGamepadKey() const;
	[[nodiscard]] bool IsTouch() const;
	[[nodiscard]] bool IsMouseButton() const;
	// A key of the keyboard (not a mouse key, a gamepad key or touch).
	[[nodiscard]] bool IsKeyboardKey() const;
	// Any key that carries an axis value (one axis or two).
	[[nodiscard]] bool IsAxis() const { return IsAxis1D() || IsAxis2D(); }
	[[nodiscard]] bool IsAxis1D() const;
	[[nodiscard]] bool IsAxis2D() const;
	// A button (pressed or not); not an axis.
	[[nodiscard]] bool IsDigital() const { return IsValid() && !IsAxis(); }
	// An axis whose value is a movement per frame (the mouse): it falls back to zero after each frame.
	[[nodiscard]] bool IsRelativeAxis() const;
	// For a 2D key, the one-axis keys of its X and Y; invalid keys otherwise.
	[[nodiscard]] FKey GetPairedAxisX() const;
	[[nodiscard]] FKey GetPairedAxisY() const;

	// The long display name ("Left Mouse Button") or the short one ("LMB"); an unknown key shows its
	// name, the invalid key "None".
	[[nodiscard]] FText GetDisplayName(bool bLongDisplayName = true) const;

	bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
	bool operator!=(const FKey& Other) const { return KeyName != Other.KeyName; }

	static FString ExportTextItem(const void* Value);
	static bool ImportTextItem(const TCHAR*& Buffer, void* Value, FString* OutError);
	static void ToJson(const void* Value, nlohmann::json& OutJson);
	static bool FromJson(const nlohmann::json& Json, void* Value, FString* OutError);

	FName KeyName;

private:
	[[nodiscard]] const FKeyDetails* Details() const;
};

inline uint32 GetTypeHash(const FKey& Key)
{
	return GetTypeHash(Key.KeyName);
}

// What a key is.
enum class EKeyFlags : uint32
{
	None = 0,
	GamepadKey = 1u << 0,
	Touch = 1u << 1,
	MouseButton = 1u << 2,
	Axis1D = 1u << 3,
	Axis2D = 1u << 4,
	// A per-frame movement (mouse axes and the wheel axis).
	RelativeAxis = 1u << 5,
};
KESTRUNE_ENUM_CLASS_FLAGS(EKeyFlags)

struct FKeyDetails
{
	FKey Key;
	EKeyFlags Flags = EKeyFlags::None;
	FString LongDisplayName;
	FString ShortDisplayName;
	// 2D keys: the one-axis keys of X and Y.
	FKey PairedAxisX;
	FKey PairedAxisY;
	// One-axis keys that are half of a 2D key: that key.
	FKey PairedKey2D;

	[[nodiscard]] bool HasAnyFlags(EKeyFlags Any) const { return (Flags & Any) != EKeyFlags::None; }
};

struct EKeys
{
	static const FKey Invalid;

	// Mouse
	static const FKey MouseX;
	static const FKey MouseY;
	static const FKey Mouse2D;
	static const FKey MouseScrollUp;
	static const FKey MouseScrollDown;
	static const FKey MouseWheelAxis;
	static const FKey LeftMouseButton;
	static const FKey RightMouseButton;
	static const FKey MiddleMouseButton;
	static const FKey ThumbMouseButton;
	static const FKey ThumbMouseButton2;

	// Keyboard
	static const FKey BackSpace, Tab, Enter, Pause, CapsLock, Escape, SpaceBar, PageUp, PageDown, End, Home;
	static const FKey Left, Up, Right, Down, Insert, Delete;
	static const FKey Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine;
	static const FKey A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z;
	static const FKey NumPadZero, NumPadOne, NumPadTwo, NumPadThree, NumPadFour, NumPadFive, NumPadSix, NumPadSeven,
		NumPadEight, NumPadNine;
	static const FKey Multiply, Add, Subtract, Decimal, Divide;
	static const FKey F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12;
	static const FKey LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt;
	static const FKey Semicolon, Equals, Comma, Underscore, Hyphen, Period, Slash, Tilde, LeftBracket, Backslash,
		RightBracket, Apostrophe;

	// Gamepad
	static const FKey Gamepad_LeftX, Gamepad_LeftY, Gamepad_Left2D, Gamepad_RightX, Gamepad_RightY, Gamepad_Right2D;
	static const FKey Gamepad_LeftTriggerAxis, Gamepad_RightTriggerAxis;
	static const FKey Gamepad_LeftThumbstick, Gamepad_RightThumbstick, Gamepad_Special_Left, Gamepad_Special_Right;
	static const FKey Gamepad_FaceButton_Bottom, Gamepad_FaceButton_Right, Gamepad_FaceButton_Left, Gamepad_FaceButton_Top;
	static const FKey Gamepad_LeftShoulder, Gamepad_RightShoulder, Gamepad_LeftTrigger, Gamepad_RightTrigger;
	static const FKey Gamepad_DPad_Up, Gamepad_DPad_Down, Gamepad_DPad_Right, Gamepad_DPad_Left;

	// Touch
	static const FKey Touch1, Touch2, Touch3, Touch4, Touch5, Touch6, Touch7, Touch8, Touch9, Touch10;

	// The details of a known key (name lookup ignores case); null for an unknown key or None.
	static const FKeyDetails* GetKeyDetails(const FKey& Key);
	// The known key of that name, in its listed spelling; the invalid key when there is none.
	static FKey FindKey(const FString& Name);
	// Every known key, in list order.
	static void GetAllKeys(TArray<FKey>& OutKeys);
};
