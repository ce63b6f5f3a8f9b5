#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The example exchanges of the protocol description, read out of its HTML pages. The pages are
// our own and plain, so a few string searches read them; this is not an HTML parser.
//
// An example table is a <table class="examples">; its header row names the columns, and the
// columns "Запрос" and "Ответ" hold the request and the expected reply, each in a <code>
// element, with \r and \n written as in C. A reply cell without <code> expects silence, and a
// row without a request is only text. A row's data-after-ms="N" says the request is sent N ms
// after the previous one. A table with data-rows="independent" runs each row from the start
// state on its own; otherwise the rows run as one sequence.
struct ExampleRow {
    int line = 0;  // in the page, for messages
    int afterMs = 0;
    std::string request;
    std::optional<std::string> reply;
};

struct ExampleTable {
    int line = 0;
    bool independentRows = false;
    std::vector<ExampleRow> rows;
};

class HtmlExamples {
public:
    // Reads the page; Error() says what went wrong when it could not be read or understood.
    explicit HtmlExamples(const std::string& path);

    const std::string& Error() const { return error_; }
    const std::vector<ExampleTable>& Tables() const { return tables_; }

    // The text of the first <pre class="name"> element, entities decoded.
    std::optional<std::string> Preformatted(std::string_view className) const;

    // Every frame written in a <code> or <pre> element that is not of class "bad": each
    // "@" followed by hex digits and "*", as it stands on the page.
    std::vector<std::string> Frames() const;

    // Tags removed, &amp; &lt; &gt; &quot; decoded, \r and \n turned into CR and LF.
    static std::string PlainText(std::string_view html);

private:
    void ReadTables();
    int LineAt(std::size_t pos) const;

    std::string page_;
    std::string error_;
    std::vector<ExampleTable> tables_;
};
