//! What the linted messages print: the user's tokens, now resolved where the user wrote them,
//! still mean the fields, whichever macro or caller wrote the field and the message.

use faultmark_lints::{from_the_caller, len_zero, quiet, unused_comparisons};

#[test]
fn linted_messages_print_their_fields() {
    let names = len_zero::Names { names: Vec::new() };
    assert_eq!(names.to_string(), "empty: true");
    assert_eq!(len_zero::Bytes(vec![1]).to_string(), "empty: false");
    let lines = len_zero::Input::Lines {
        lines: vec![String::new()],
    };
    assert_eq!(lines.to_string(), "empty: false");
    assert_eq!(
        unused_comparisons::Code { code: 3 }.to_string(),
        "valid: true"
    );
    assert_eq!(
        from_the_caller::Empty { path: Vec::new() }.to_string(),
        "empty: true"
    );
}

#[test]
fn quiet_messages_print_their_fields() {
    let named = quiet::Named {
        name: "ab".to_owned(),
        count: 2,
    };
    assert_eq!(named.to_string(), "ab 3 (2, [2]) 2");
    assert_eq!(quiet::Tuple(1, (2, 3)).to_string(), "1 2 3");
    assert_eq!(quiet::Coded::A { code: 7 }.to_string(), "7 code");
    let items = quiet::Items {
        items: Vec::with_capacity(4),
    };
    assert_eq!(items.to_string(), "0 of 4");
}
