// TArrayView: a non-owning view of contiguous elements, as the fast-array callbacks receive their indices.
// Leaves out: slicing and searching helpers beyond what those callbacks use.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Misc/AssertionMacros.h"

template <typename T>
class TArrayView
{
public:
	TArrayView() = default;
	TArrayView(T* InData, int32 InNum) : Data(InData), ArrayNum(InNum) {}
	template <typename U>
	TArrayView(const TArray<U>& Array) : Data(Array.GetData()), ArrayNum(Array.Num())
	{
	}
	template <typename U>
	TArrayView(TArray<U>& Array) : Data(Array.GetData()), ArrayNum(Array.Num())
	{
	}

	[[nodiscard]] int32 Num() const { return ArrayNum; }
	[[nodiscard]] bool IsEmpty() const { return ArrayNum == 0; }
	[[nodiscard]] bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < ArrayNum; }
	[[nodiscard]] T* GetData() const { return Data; }
	T& operator[](int32 Index) const
	{
		check(IsValidIndex(Index));
		return Data[Index];
	}
	[[nodiscard]] bool Contains(const T& Value) const
	{
		for (const T& Element : *this)
		{
			if (Element == Value)
			{
				return true;
			}
		}
		return false;
	}
	T* begin() const { return Data; }
	T* end() const { return Data + ArrayNum; }

private:
	T* Data = nullptr;
	int32 ArrayNum = 0;
};
