// Stands in until the editor's sources arrive, so the editor test suite builds; drop it then.
namespace korvane::editor
{
}
