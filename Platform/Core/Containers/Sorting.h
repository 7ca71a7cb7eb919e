// A stable merge sort over a contiguous range, for TArray::StableSort and the sorts of TMap/TSet.
// (std::stable_sort is avoided: with libstdc++ 12 under clang it trips a deprecation error.)
#pragma once

#include "Core/CoreTypes.h"

#include <utility>
#include <vector>

namespace Kestrune::ContainerPrivate
{
	template <typename T, typename PredicateType>
	void InsertionSortStable(T* First, T* Last, PredicateType& Predicate)
	{
		for (T* Current = First + 1; Current < Last; ++Current)
		{
			if (!Predicate(*Current, *(Current - 1)))
			{
				continue;
			}
			T Moving = std::move(*Current);
			T* Hole = Current;
			do
			{
				*Hole = std::move(*(Hole - 1));
				--Hole;
			} while (Hole > First && Predicate(Moving, *(Hole - 1)));
			*Hole = std::move(Moving);
		}
	}

	template <typename T, typename PredicateType>
	void MergeSortStable(T* First, T* Last, PredicateType& Predicate, std::vector<T>& Buffer)
	{
		const SSIZE_T Count = Last - First;
		if (Count <= 16)
		{
			InsertionSortStable(First, Last, Predicate);
			return;
		}
		T* Middle = First + Count / 2;
		MergeSortStable(First, Middle, Predicate, Buffer);
		MergeSortStable(Middle, Last, Predicate, Buffer);
		if (!Predicate(*Middle, *(Middle - 1)))
		{
			return; // already in order
		}
		// Move the left half out, then merge it with the right half back into place. Ties take the
		// left element first, which keeps the sort stable.
		Buffer.clear();
		for (T* Item = First; Item < Middle; ++Item)
		{
			Buffer.push_back(std::move(*Item));
		}
		T* Out = First;
		T* Right = Middle;
		auto Left = Buffer.begin();
		while (Left != Buffer.end() && Right < Last)
		{
			if (Predicate(*Right, *Left))
			{
				*Out++ = std::move(*Right++);
			}
			else
			{
				*Out++ = std::move(*Left++);
			}
		}
		while (Left != Buffer.end())
		{
			*Out++ = std::move(*Left++);
		}
	}

	template <typename T, typename PredicateType>
	void StableSortRange(T* First, T* Last, PredicateType&& Predicate)
	{
		if (Last - First < 2)
		{
			return;
		}
		std::vector<T> Buffer;
		Buffer.reserve(static_cast<SIZE_T>((Last - First) / 2 + 1));
		MergeSortStable(First, Last, Predicate, Buffer);
	}
}
