// How delegates hold the object they are bound to by BindUObject, AddUObject, AddDynamic, BindDynamic,
// BindWeakLambda and AddWeakLambda.
//
// Contract:
//   TDelegateUserObjectTraits<T>::MakeAliveTest(const T* Obj) returns a test that answers whether Obj
//   may still be called. An empty std::function means "always alive" (a raw binding). The primary
//   template below binds raw. The object layer adds, in the header that defines UObject, the partial
//   specialisation
//       template <typename T>
//       struct TDelegateUserObjectTraits<T, std::enable_if_t<std::is_base_of_v<UObject, T>>>
//   whose test reads a weak object pointer, so that a destroyed or garbage object stops being called.
//   (It must be visible wherever a UObject-derived class is bound, which holds when it lives next to
//   UObject itself: binding a member function needs the complete class.)
//
//   A binding whose test answers false is unbound: IsBound() is false, Execute() is a check failure,
//   ExecuteIfBound() returns false without calling, and Broadcast() skips the listener and drops it.
//   The test is asked on the thread that executes or broadcasts, right before each call.
#pragma once

#include <functional>

template <typename T, typename = void>
struct TDelegateUserObjectTraits
{
	static std::function<bool()> MakeAliveTest(const T* Obj)
	{
		(void)Obj;
		return {};
	}
};
