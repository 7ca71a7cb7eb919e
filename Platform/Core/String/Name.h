// FName: an interned, case-insensitive name. Two names are equal when their text is equal ignoring
// (ASCII) case; ToString returns the spelling the table first saw ("Foo" stays "Foo" even when
// FName("FOO") is made later). Names are one integer wide and compare and hash in constant time.
// The table is global and thread-safe; entries are never freed. "None" and "" are NAME_None.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <fmt/core.h>

#include <string_view>

enum EName : uint32
{
	NAME_None = 0,
};

// With FNAME_Find, a name that is not in the table yet becomes NAME_None instead of being added.
enum EFindName
{
	FNAME_Find,
	FNAME_Add,
};

class FName
{
public:
	constexpr FName() = default;
	constexpr FName(EName) {}
	FName(const TCHAR* Name, EFindName FindType = FNAME_Add);
	FName(std::string_view Name, EFindName FindType = FNAME_Add);
	FName(const FString& Name, EFindName FindType = FNAME_Add) : FName(Name.ToView(), FindType) {}

	[[nodiscard]] FString ToString() const;
	void ToString(FString& Out) const { Out = ToString(); }
	void AppendString(FString& Out) const { Out += GetPlainView(); }
	[[nodiscard]] FString GetPlainNameString() const { return ToString(); }
	// The stored spelling, valid for the life of the program.
	[[nodiscard]] const TCHAR* GetPlainNameChars() const;
	[[nodiscard]] std::string_view GetPlainView() const;

	[[nodiscard]] FORCEINLINE bool IsNone() const { return Index == 0; }
	[[nodiscard]] FORCEINLINE bool IsValid() const { return true; }
	[[nodiscard]] FORCEINLINE uint32 GetComparisonIndex() const { return Index; }
	[[nodiscard]] FORCEINLINE bool IsEqual(const FName& Other) const { return Index == Other.Index; }

	// Alphabetical order ignoring case (negative, zero or positive).
	[[nodiscard]] int32 Compare(const FName& Other) const;
	[[nodiscard]] bool LexicalLess(const FName& Other) const { return Compare(Other) < 0; }
	// Order by table position: cheap and stable within a run, but not alphabetical.
	[[nodiscard]] FORCEINLINE bool FastLess(const FName& Other) const { return Index < Other.Index; }

	FORCEINLINE friend bool operator==(const FName& A, const FName& B) { return A.Index == B.Index; }
	FORCEINLINE friend bool operator==(const FName& A, EName B) { return A.Index == static_cast<uint32>(B); }
	// Compares the text without adding it to the table.
	friend bool operator==(const FName& A, const TCHAR* B);
	friend bool operator<(const FName& A, const FName& B) { return A.Compare(B) < 0; }

	friend FORCEINLINE uint32 GetTypeHash(const FName& Name) { return Name.Index; }

private:
	uint32 Index = 0;
};

[[nodiscard]] inline FString LexToString(const FName& Name) { return Name.ToString(); }
inline void LexFromString(FName& OutValue, const TCHAR* Buffer) { OutValue = FName(Buffer); }

template <>
struct fmt::formatter<FName> : fmt::formatter<fmt::string_view>
{
	template <typename FormatContext>
	auto format(const FName& Name, FormatContext& Context) const
	{
		const std::string_view View = Name.GetPlainView();
		return fmt::formatter<fmt::string_view>::format(fmt::string_view(View.data(), View.size()), Context);
	}
};
