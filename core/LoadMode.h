#pragma once
// Where a load comes from (packed resources, a file, a web or file request) and which
// directory roots its path.
enum class LoadMode { None = 0, Resouces = 1, WebRequest = 2 };
enum class LoadPath { Resources = 0, StreamingAssetsPath = 1, DataPath = 2, PersistentDataPath = 3 };
