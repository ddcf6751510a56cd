#pragma once
// Where a load comes from: nothing special (a file), the packed resources, or a web or file
// request.
enum class LoadMode { None = 0, Resouces = 1, WebRequest = 2 };
