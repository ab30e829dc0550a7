//! The types derived under the renamed dependency behave as with the usual name.

use std::error::Error as _;

use renamed_user::by_use::CountError;
use renamed_user::deeper::still::PortError;

fn count(text: &str) -> Result<u32, CountError> {
    Ok(text.parse()?)
}

#[test]
fn derived_under_another_name() {
    let cause = "80a".parse::<u16>().unwrap_err();
    let port = PortError {
        text: "80a".into(),
        cause,
    };
    assert_eq!(port.to_string(), "invalid port \"80a\"");
    assert_eq!(
        port.source().unwrap().to_string(),
        "invalid digit found in string"
    );

    assert_eq!(count("42").unwrap(), 42);
    let err = count("forty-two").unwrap_err();
    assert_eq!(err.to_string(), "the count is not a number");
    assert!(err.source().is_some());
}
